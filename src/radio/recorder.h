#pragma once
// Clip recording of the output stage: 24-bit PCM WAV at the audio rate, one
// channel or two in binaural mode; the first block written is faded in and the
// block after a gentle stop is faded out and closes the file. Also the diagnostic
// dump of single channel blocks as 64-bit float WAV files.
//
// A clip never replaces a file and never writes through a symbolic link: it is
// recorded into a new private temporary file in its folder (AtomicFileWriter:
// created exclusively, O_NOFOLLOW; one that a kill leaves is kept, never removed
// as left behind) and, once closed, renamed to its name only when
// nothing has that name, else to the first free one of "name-2.wav",
// "name-3.wav", ... (rename without replacing). A clip kept earlier under the
// same name (the same frequency and second) stays as it was.
//
// A clip that cannot be written on (the disk full) ends there and says why: what
// was recorded until the last whole block is closed and kept under its name when
// it reads back as a clip, else the file is removed. A folder that allows neither
// the rename nor the removal any more (made read-only while the clip recorded)
// leaves the file under its temporary name; the failure tells that name. Nothing
// here throws.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

struct sf_private_tag;

namespace brellix {

class AtomicFileWriter;

// A clip that ended because it could not be written or closed.
struct ClipFailure {
    std::string path;   // the name the clip was meant for
    std::string cause;  // the system's reason ("No space left on device")
    // Where the clip recorded before the failure is kept: under its name, or in
    // its hidden temporary file when it could take no name; empty: nowhere.
    std::string kept_path;
    // The temporary file of a clip that is not kept, when it could not be removed.
    std::string left_path;
};

// The message that tells the user about it: the file, the cause, and what is
// left where.
std::string clip_failure_text(const ClipFailure& failure);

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
    // closed the file (a gentle stop was waiting). A block that cannot be written
    // ends the clip (see take_failure).
    bool write(std::span<const double> left, std::optional<std::span<const double>> right);

    // Closes an open file without a fade (program end): its header is complete and
    // it takes its name, or it is removed when that fails (see take_failure).
    void close();

    bool recording() const { return file_ != nullptr; }
    // Where the last clip closed went: the path asked for when that name was
    // free, else a numbered one beside it; empty before the first.
    const std::string& clip_path() const { return clip_path_; }
    // The clip that the last call ended because it could not be written or
    // closed, once.
    std::optional<ClipFailure> take_failure();

    struct FileAccess;  // the temporary file under libsndfile

private:
    // Ends the clip after a failed write: cuts the file back to its last whole
    // block, closes it and keeps it when it reads back, else removes it.
    void end_after_failed_write(const std::string& cause);
    // Gives the closed temporary file its name; false (and the file removed where
    // the folder allows) when that fails.
    bool take_name(std::string& cause);
    // Lets go of the file of a clip that ended with `failure`: a temporary file
    // that took no name is removed; one that stays is told in `failure`, as the
    // kept clip when it holds the whole clip (`whole`), else as left.
    void let_go_of_failed_file(ClipFailure& failure, bool whole);

    sf_private_tag* file_ = nullptr;
    std::unique_ptr<AtomicFileWriter> writer_;
    std::unique_ptr<FileAccess> access_;
    std::filesystem::path wanted_path_;
    std::string clip_path_;
    int channels_ = 1;
    bool open_flag_ = false;
    bool close_flag_ = false;
    std::int64_t frames_written_ = 0;
    std::int64_t whole_length_ = 0;  // bytes of the file after its last whole block
    std::vector<double> frames_;
    std::optional<ClipFailure> failure_;
};

// Tests of a full disk: from now on every clip's file can grow to `bytes` at
// most, and a write beyond fails as on a full disk (ENOSPC); none lifts the limit.
void set_clip_space_for_testing(std::optional<std::int64_t> bytes);

// Writes `data` as a one-channel 64-bit float WAV file, replacing a file of that
// name atomically (a symbolic link there is replaced, never followed); throws
// std::runtime_error when it cannot.
void write_dump_file(const std::filesystem::path& path, std::span<const double> data, int sample_rate);

}  // namespace brellix
