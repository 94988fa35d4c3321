#pragma once
// Clip recording of the output stage: 24-bit PCM WAV at the audio rate, one
// channel or two in binaural mode; the first block written is faded in and the
// block after a gentle stop is faded out and closes the file. Also the diagnostic
// dump of single channel blocks as 64-bit float WAV files.

#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

struct sf_private_tag;

namespace brellix {

class Recorder {
public:
    Recorder();
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    // Opens (replacing an open recording without a fade-out). False when the file
    // cannot be created; then nothing records.
    bool start(const std::string& path, int sample_rate, int channels);

    // force: close now; otherwise the next block written is faded out and closes
    // the file. True when the file was closed by this call.
    bool stop(bool force);

    // Writes one block (right absent for one channel); true when this block
    // closed the file (a gentle stop was waiting).
    bool write(std::span<const double> left, std::optional<std::span<const double>> right);

    // Closes an open file without a fade (program end): its header is complete.
    void close();

    bool recording() const { return file_ != nullptr; }

private:
    sf_private_tag* file_ = nullptr;
    int channels_ = 1;
    bool open_flag_ = false;
    bool close_flag_ = false;
    std::vector<double> frames_;
};

// Writes `data` as a one-channel 64-bit float WAV file, replacing a file of that
// name; throws std::runtime_error when it cannot.
void write_dump_file(const std::filesystem::path& path, std::span<const double> data, int sample_rate);

}  // namespace brellix
