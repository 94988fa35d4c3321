#pragma once
// Clip recording of the output stage: 24-bit PCM WAV at the audio rate, one
// channel or two in binaural mode; the first block written is faded in and the
// block after a gentle stop is faded out and closes the file. Also the diagnostic
// dump of single channel blocks as 64-bit float WAV files.
//
// A clip never replaces a file and never writes through a symbolic link: it is
// recorded into a new private temporary file in its folder (AtomicFileWriter:
// created exclusively, O_NOFOLLOW) and, once closed, renamed to its name only when
// nothing has that name, else to the first free one of "name-2.wav",
// "name-3.wav", ... (rename without replacing). A clip kept earlier under the
// same name (the same frequency and second) stays as it was.

#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

struct sf_private_tag;

namespace brellix {

class AtomicFileWriter;

class Recorder {
public:
    Recorder();
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    // Opens a clip meant for `path` (an open recording is closed first, without a
    // fade-out). False when the file cannot be created; then nothing records.
    bool start(const std::string& path, int sample_rate, int channels);

    // force: close now; otherwise the next block written is faded out and closes
    // the file. True when the file was closed by this call.
    bool stop(bool force);

    // Writes one block (right absent for one channel); true when this block
    // closed the file (a gentle stop was waiting).
    bool write(std::span<const double> left, std::optional<std::span<const double>> right);

    // Closes an open file without a fade (program end): its header is complete and
    // it takes its name. Throws std::runtime_error when it cannot be completed (the
    // temporary file is then removed).
    void close();

    bool recording() const { return file_ != nullptr; }
    // Where the last clip closed went: the path asked for when that name was
    // free, else a numbered one beside it; empty before the first.
    const std::string& clip_path() const { return clip_path_; }

private:
    sf_private_tag* file_ = nullptr;
    std::unique_ptr<AtomicFileWriter> writer_;
    std::filesystem::path wanted_path_;
    std::string clip_path_;
    int channels_ = 1;
    bool open_flag_ = false;
    bool close_flag_ = false;
    std::vector<double> frames_;
};

// Writes `data` as a one-channel 64-bit float WAV file, replacing a file of that
// name atomically (a symbolic link there is replaced, never followed); throws
// std::runtime_error when it cannot.
void write_dump_file(const std::filesystem::path& path, std::span<const double> data, int sample_rate);

}  // namespace brellix
