/*
 * Records audio blocks into a WAV file through libsndfile, whose file operations are callbacks on
 * the temporary file's descriptor, so that the first errno of a failed write is kept in the shared
 * FileAccess. A clip runs through start, write per block and close, which finishes the header
 * before the file takes its name. A failed write cuts the file back to its last whole block and
 * closes it there. Both failing paths leave a ClipFailure for take_failure. The dump of single
 * blocks uses libsndfile's plain descriptor access instead.
 */
#include "radio/recorder.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <stdexcept>
#include <system_error>
#include <utility>
#include <vector>

#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/atomic_file.h"

namespace brellix {

struct Recorder::FileAccess {
    int fd = -1;
    int error = 0;  // errno of the first write that failed since it was last cleared
};

namespace {

// Negative means no limit. The number orders no other memory, so relaxed access is enough.
std::atomic<std::int64_t> clip_space_for_testing{-1};

using FileAccess = Recorder::FileAccess;

FileAccess& access_of(void* user) { return *static_cast<FileAccess*>(user); }

sf_count_t file_length(void* user) {
    struct stat status {};
    return ::fstat(access_of(user).fd, &status) == 0 ? status.st_size : -1;
}

sf_count_t file_seek(sf_count_t offset, int whence, void* user) { return ::lseek(access_of(user).fd, offset, whence); }

sf_count_t file_tell(void* user) { return ::lseek(access_of(user).fd, 0, SEEK_CUR); }

sf_count_t file_read(void* data, sf_count_t count, void* user) {
    const ssize_t n = ::read(access_of(user).fd, data, static_cast<std::size_t>(count));
    return n < 0 ? 0 : n;
}

// Writes all or says why not: a full disk takes what fits and fails with ENOSPC.
sf_count_t file_write(const void* data, sf_count_t count, void* user) {
    FileAccess& file = access_of(user);
    sf_count_t allowed = count;
    // With a limit of 1000 bytes, the position at 900 and a count of 300, only 100 bytes are
    // allowed. A position already past the limit clamps to 0.
    if (const std::int64_t space = clip_space_for_testing.load(std::memory_order_relaxed); space >= 0)
        allowed = std::clamp<sf_count_t>(space - ::lseek(file.fd, 0, SEEK_CUR), 0, count);
    const char* bytes = static_cast<const char*>(data);
    sf_count_t done = 0;
    while (done < allowed) {
        const ssize_t n = ::write(file.fd, bytes + done, static_cast<std::size_t>(allowed - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // The first error stays, as the one that explains the failure. A write of 0 bytes sets
            // no errno and is noted as EIO; returning also keeps the loop from spinning.
            if (file.error == 0) file.error = n < 0 ? errno : EIO;
            return done;
        }
        done += n;
    }
    if (done < count && file.error == 0) file.error = ENOSPC;
    return done;
}

// A WAV file written to the temporary file of `writer` (which keeps its descriptor).
SNDFILE* open_wav(FileAccess& access, int sample_rate, int channels, int subformat) {
    SF_INFO info{};
    info.samplerate = sample_rate;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | subformat;
    SF_VIRTUAL_IO io{file_length, file_seek, file_read, file_write, file_tell};
    // libsndfile keeps the address of `access` for the callbacks, so the object must neither move
    // nor go before sf_close.
    return sf_open_virtual(&io, SFM_WRITE, &info, &access);
}

SNDFILE* open_wav(AtomicFileWriter& writer, int sample_rate, int channels, int subformat) {
    SF_INFO info{};
    info.samplerate = sample_rate;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | subformat;
    return sf_open_fd(writer.fd(), SFM_WRITE, &info, SF_FALSE);
}

// Whether the closed clip at `path` reads back with exactly these frames.
bool reads_back(const std::filesystem::path& path, std::int64_t frames, int channels) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr) return false;
    sf_close(file);
    return info.frames == frames && info.channels == channels;
}

std::string error_text(int error) { return std::system_category().message(error); }

// The link itself is looked at, so a dangling symbolic link counts as something. A status that
// cannot be read counts as nothing.
bool something_at(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::symlink_status(path, error).type() != std::filesystem::file_type::not_found && !error;
}

// "the hidden file .brellix-….tmp in /folder"
std::string hidden_file_text(const std::filesystem::path& path) {
    return "the hidden file " + path.filename().string() + " in " + path.parent_path().string();
}

// "name.wav", then "name-2.wav", "name-3.wav", ...
std::filesystem::path numbered_path(const std::filesystem::path& path, int number) {
    if (number == 1) return path;
    return path.parent_path() / (path.stem().string() + "-" + std::to_string(number) + path.extension().string());
}

constexpr int kMostNumberedNames = 10000;

// Factor of sample k of n on a ramp from `from` to `to`, both ends included.
double ramp_factor(std::size_t k, std::size_t n, double from, double to) {
    if (n < 2) return from;
    // For n = 5 from 0 to 1 the factors are 0, 0.25, 0.5, 0.75 and 1. The last is returned as `to`
    // itself, so no rounding leaves the fade short of its end.
    return k + 1 == n ? to : from + (to - from) * static_cast<double>(k) / static_cast<double>(n - 1);
}

}  // namespace

std::string clip_failure_text(const ClipFailure& failure) {
    const std::string text = "Could not write the recording " + failure.path + ": " + failure.cause + ".\n";
    const std::filesystem::path kept = failure.kept_path;
    // A clip's temporary file is never removed as left behind: the clip folder's
    // tidying at a start or a load gives it a name.
    if (!failure.kept_path.empty() && is_atomic_writer_temporary_name(kept.filename().string()))
        return text + "The recording has stopped. What was recorded before it stopped is kept in " +
               hidden_file_text(kept) +
               ", which the program gives a visible name when it next finds it in its clip folder.";
    if (!failure.kept_path.empty())
        return text + "The recording has stopped. What was recorded before it stopped is kept in " + failure.kept_path + ".";
    if (!failure.left_path.empty())
        return text + "The recording has stopped. Its incomplete file could not be removed: it is " +
               hidden_file_text(failure.left_path) + ".";
    return text + "The recording has stopped, and its incomplete file was removed.";
}

void set_clip_space_for_testing(std::optional<std::int64_t> bytes) {
    clip_space_for_testing.store(bytes.value_or(-1), std::memory_order_relaxed);
}

Recorder::Recorder() = default;

Recorder::~Recorder() { close(); }

// The exchange empties failure_; a plain move would leave the optional engaged and report the same
// clip twice.
std::optional<ClipFailure> Recorder::take_failure() { return std::exchange(failure_, std::nullopt); }

// Closing the earlier clip may set failure_, which this call does not clear: it can be waiting
// even when true is returned.
bool Recorder::start(const std::string& path, int sample_rate, int channels) {
    close();
    try {
        writer_ = std::make_unique<AtomicFileWriter>(path, 0666, WhenLeft::kept);
    } catch (const std::exception&) {
        return false;  // no folder, no write access
    }
    access_ = std::make_unique<FileAccess>(FileAccess{writer_->fd()});
    file_ = open_wav(*access_, sample_rate, channels, SF_FORMAT_PCM_24);
    if (file_ != nullptr && access_->error != 0) {
        sf_close(file_);  // the header did not fit: no room on the disk
        file_ = nullptr;
    }
    if (!file_) {
        writer_.reset();  // removes the temporary file
        access_.reset();
        return false;
    }
    wanted_path_ = path;
    channels_ = channels;
    open_flag_ = true;
    close_flag_ = false;
    frames_written_ = 0;
    // The length with the header alone, to which a failed first block is cut back.
    whole_length_ = file_tell(access_.get());
    return true;
}

bool Recorder::stop(bool force) {
    if (!file_) return false;
    // A gentle stop before the first block gives up the fade-in. With open_flag_ still set, write
    // would fade that block in and close only with the one after it.
    open_flag_ = false;
    if (force) {
        close();
        close_flag_ = false;
        return true;
    }
    close_flag_ = true;
    return false;
}

bool Recorder::write(std::span<const double> left, std::optional<std::span<const double>> right) {
    if (!file_) return false;
    const std::size_t n = left.size();
    double from = 1.0, to = 1.0;
    bool closing = false;
    if (open_flag_) {
        open_flag_ = false;
        from = 0.0;
    } else if (close_flag_) {
        close_flag_ = false;
        to = 0.0;
        closing = true;
    }
    std::vector<double>& frames = frames_;  // kept from block to block
    frames.resize(n * static_cast<std::size_t>(channels_));
    for (std::size_t k = 0; k < n; ++k) {
        const double factor = ramp_factor(k, n, from, to);
        if (channels_ == 2) {
            frames[2 * k] = left[k] * factor;
            frames[2 * k + 1] = (right ? (*right)[k] : left[k]) * factor;
        } else {
            frames[k] = left[k] * factor;
        }
    }
    const sf_count_t written = sf_writef_double(file_, frames.data(), static_cast<sf_count_t>(n));
    if (written != static_cast<sf_count_t>(n) || access_->error != 0) {
        end_after_failed_write(access_->error != 0 ? error_text(access_->error) : sf_strerror(file_));
        return false;
    }
    // Both marks move only after a whole block, so they describe the same point: 480 frames in two
    // channels add 480 to the one and 480 × 2 × 3 = 2880 bytes to the other.
    frames_written_ += static_cast<std::int64_t>(n);
    whole_length_ = file_tell(access_.get());
    if (closing) close();
    return closing;
}

void Recorder::end_after_failed_write(const std::string& cause) {
    // What fitted of the failed block goes: the file ends on its last whole block,
    // and the header written at the close tells that length (libsndfile counts
    // the frames it wrote, the failed block's part too, unless told otherwise).
    sf_count_t frames = frames_written_;
    sf_command(file_, SFC_FILE_TRUNCATE, &frames, sizeof frames);
    const int fd = access_->fd;
    // ftruncate leaves the file offset where the failed write put it, so it is set back to the new
    // end.
    const bool cut = ::ftruncate(fd, whole_length_) == 0 && ::lseek(fd, whole_length_, SEEK_SET) == whole_length_;
    // Cleared so that the test of `whole` sees only errors from the close; the write's own reason
    // is already in `cause`.
    access_->error = 0;
    const int closed = sf_close(file_);
    file_ = nullptr;
    open_flag_ = false;
    close_flag_ = false;
    ClipFailure failure{wanted_path_.string(), cause, {}, {}};
    const bool whole = cut && closed == 0 && access_->error == 0 && frames_written_ > 0 &&
                       reads_back(writer_->temporary_path(), frames_written_, channels_);
    std::string naming_failure;
    if (whole && take_name(naming_failure)) failure.kept_path = clip_path_;
    let_go_of_failed_file(failure, whole);
    failure_ = std::move(failure);
}

void Recorder::let_go_of_failed_file(ClipFailure& failure, bool whole) {
    const std::filesystem::path temporary = writer_->temporary_path();
    writer_.reset();  // removes a temporary file that took no name, where the folder allows
    access_.reset();
    if (!failure.kept_path.empty() || !something_at(temporary)) return;
    // close() comes here without having read the file back, so it is tested before being called
    // kept.
    if (whole && reads_back(temporary, frames_written_, channels_)) failure.kept_path = temporary.string();
    else failure.left_path = temporary.string();
}

bool Recorder::take_name(std::string& cause) {
    try {
        for (int number = 1; number <= kMostNumberedNames; ++number) {
            const std::filesystem::path candidate = numbered_path(wanted_path_, number);
            // False moves on to the next number, while an exception ends the search. clip_path_
            // changes only on success, so after a failure it still names the previous clip.
            if (writer_->commit_as_new(candidate)) {
                clip_path_ = candidate.string();
                return true;
            }
        }
        cause = "no free name beside " + wanted_path_.string();
    } catch (const std::system_error& failure) {
        // Caught before its base std::exception, whose handler would otherwise take it and give
        // the longer text.
        cause = failure.code().message();  // the message names the file already
    } catch (const std::exception& failure) {
        cause = failure.what();
    }
    return false;
}

void Recorder::close() {
    if (!file_) return;
    access_->error = 0;
    const int closed = sf_close(file_);
    file_ = nullptr;
    std::string cause;
    // sf_close has freed the handle, so the text comes from its return code and not from
    // sf_strerror(file_).
    if (closed != 0) cause = sf_error_number(closed);
    else if (access_->error != 0) cause = error_text(access_->error);  // the header's update
    const bool whole = cause.empty();
    // The name comes after sf_close, which completes the header, so no half-finished clip shows
    // under its final name.
    if (whole && take_name(cause)) {
        writer_.reset();
        access_.reset();
        return;
    }
    ClipFailure failure{wanted_path_.string(), cause, {}, {}};
    let_go_of_failed_file(failure, whole);
    failure_ = std::move(failure);
}

// Throwing before the commit leaves the writer's destructor to drop the temporary file, so a dump
// already under that name stays.
void write_dump_file(const std::filesystem::path& path, std::span<const double> data, int sample_rate) {
    try {
        AtomicFileWriter writer(path);
        SNDFILE* file = open_wav(writer, sample_rate, 1, SF_FORMAT_DOUBLE);
        if (!file) throw std::runtime_error(sf_strerror(nullptr));
        const auto written = sf_writef_double(file, data.data(), static_cast<sf_count_t>(data.size()));
        // Closed before the check, so the handle is released even when the write fell short, and
        // before the commit, so the header is complete.
        const int closed = sf_close(file);
        if (written != static_cast<sf_count_t>(data.size()) || closed != 0) throw std::runtime_error("write failed");
        writer.commit();
    } catch (const std::exception& failure) {
        throw std::runtime_error("cannot write " + path.string() + ": " + failure.what());
    }
}

}  // namespace brellix
