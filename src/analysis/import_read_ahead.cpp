/*
 * Asks the kernel to load the byte ranges of coming measurements into its page cache, and works
 * out how many workers and read-ahead files fit the process's open-file limit. announce walks the
 * chunks, while file_of supplies each recording's descriptor and byte layout from a short list,
 * most recently used first. The object owns these descriptors and closes them when they drop off
 * the list or it is destroyed.
 */
#include "analysis/import_read_ahead.h"

#include <algorithm>
#include <filesystem>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include "platform/regular_file.h"
#include "recording/sdr_data_file.h"
#include "recording/sdr_wav_header.h"

namespace brellix {

namespace {

std::uint64_t kept_for_the_program(const OpenFiles& files) {
    return std::max(kFilesKeptForTheProgram, files.open_now + kFilesSpareForTheProgram);
}

}  // namespace

OpenFiles open_files_of_this_process() {
    OpenFiles files;
    rlimit limit{};
    // An unlimited or unreadable limit is taken as 2^20 = 1048576 files.
    files.limit = ::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY
                      ? std::uint64_t{1} << 20
                      : static_cast<std::uint64_t>(limit.rlim_cur);
    std::error_code error;
    // The walk holds a descriptor on this folder itself, which is counted too; an error ends the
    // count early.
    for (auto it = std::filesystem::directory_iterator("/proc/self/fd", error);
         !error && it != std::filesystem::directory_iterator(); it.increment(error))
        ++files.open_now;
    return files;
}

std::size_t workers_within_file_limit(std::size_t workers, const OpenFiles& files) {
    const std::uint64_t kept = kept_for_the_program(files);
    // The difference is unsigned and would wrap to a huge number if `kept` were the larger. With
    // nothing left, the clamp below still grants one worker.
    const std::uint64_t left = files.limit > kept ? files.limit - kept : 0;
    return static_cast<std::size_t>(std::clamp<std::uint64_t>(left / kFilesReadPerWorker, 1, std::max<std::size_t>(workers, 1)));
}

std::size_t read_ahead_files_per_worker(std::size_t workers, const OpenFiles& files) {
    workers = std::max<std::size_t>(workers, 1);
    const std::uint64_t needed = kept_for_the_program(files) + kFilesReadPerWorker * workers;
    if (files.limit <= needed) return 0;
    // Shares out what the workers' own reading leaves: 50 files over for 8 workers give 6 each,
    // capped at kMaxOpenFiles.
    return static_cast<std::size_t>(std::min<std::uint64_t>((files.limit - needed) / workers, ReadAhead::kMaxOpenFiles));
}

ReadAhead::~ReadAhead() {
    for (const File& file : files_)
        if (file.fd >= 0) ::close(file.fd);
}

std::size_t ReadAhead::open_files() const {
    return static_cast<std::size_t>(std::count_if(files_.begin(), files_.end(), [](const File& f) { return f.fd >= 0; }));
}

// The reference holds only until the next call, which may reorder the list or drop its last entry.
const ReadAhead::File& ReadAhead::file_of(const std::string& file_format, const std::string& path) {
    const auto found = std::find_if(files_.begin(), files_.end(), [&](const File& f) { return f.path == path; });
    if (found != files_.end()) {
        std::rotate(files_.begin(), found, found + 1);
        return files_.front();
    }
    if (max_open_files_ == 0) {
        static const File none;
        return none;
    }
    if (files_.size() >= max_open_files_) {
        if (files_.back().fd >= 0) ::close(files_.back().fd);
        files_.pop_back();
    }
    File file;
    file.path = path;
    // Block files spread their frames over blocks: no plain byte range to announce.
    if (!file_format.starts_with("WiNRADIO-RXW-")) {
        try {
            const SampleLayout layout = sample_layout(SdrWavHeader(path));
            file.data_start = layout.data_start_pos;
            file.bytes_per_frame = std::int64_t{2} * layout.num_iq_channels * layout.bytes_per_datavalue;
            int reason = 0;
            file.fd = open_regular_file(path, reason);
        } catch (...) {
            file.fd = -1;  // the reader reports what is wrong with the recording
        }
    }
    // A recording that could not be opened is listed too, so it is not tried again for every chunk
    // while its entry lasts.
    files_.insert(files_.begin(), std::move(file));
    return files_.front();
}

void ReadAhead::announce(const std::string& file_format, const std::vector<Measurement>& measurements) {
#if defined(POSIX_FADV_WILLNEED)
    for (const Measurement& measurement : measurements)
        for (const Chunk& chunk : measurement) {
            const File& file = file_of(file_format, chunk.path);
            // To posix_fadvise a length of 0 means up to the end of the file, so an empty chunk
            // must not reach it.
            if (file.fd < 0 || chunk.frame_pos < 0 || chunk.frame_count <= 0) continue;
            ::posix_fadvise(file.fd, file.data_start + chunk.frame_pos * file.bytes_per_frame,
                            chunk.frame_count * file.bytes_per_frame, POSIX_FADV_WILLNEED);
        }
#else
    (void)file_format;
    (void)measurements;
#endif
}

}  // namespace brellix
