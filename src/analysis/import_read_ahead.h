#pragma once
// Read-ahead of the samples a worker is about to measure: the byte ranges of a
// job's snippets are announced to the system at once, so the disk works on all of
// them while the worker is still busy with the transforms of the job before.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "analysis/import_jobs.h"

namespace brellix {

// The open files a process may have and has now.
struct OpenFiles {
    std::uint64_t limit = 0;     // RLIMIT_NOFILE, a large number when unlimited
    std::uint64_t open_now = 0;  // 0 when the system does not tell
};
OpenFiles open_files_of_this_process();

// The files kept for the program itself (window, fonts, libraries, the data
// file being written): at least 32, and 16 more than are open at the start.
inline constexpr std::uint64_t kFilesKeptForTheProgram = 32;
inline constexpr std::uint64_t kFilesSpareForTheProgram = 16;
// The files a worker reads from at a time.
inline constexpr std::uint64_t kFilesReadPerWorker = 2;

// The most workers whose reading fits the limit besides the program's own files
// (at least one).
std::size_t workers_within_file_limit(std::size_t workers, const OpenFiles& files);
// Open files a worker may keep for its hints, so that an import of many
// recordings by many workers stays within the limit: what the limit leaves after
// the program's files and the workers' reading, shared by the workers; at most
// ReadAhead::kMaxOpenFiles, 0 when nothing is left (the hints are then given up,
// the reading goes on).
std::size_t read_ahead_files_per_worker(std::size_t workers, const OpenFiles& files);

class ReadAhead {
public:
    explicit ReadAhead(std::size_t max_open_files = kMaxOpenFiles) : max_open_files_(max_open_files) {}
    ~ReadAhead();
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    // Announces every chunk of the measurements. Recordings whose layout is not a
    // plain run of frames, or that cannot be opened, are passed over: a hint that
    // fails costs nothing but the hint.
    void announce(const std::string& file_format, const std::vector<Measurement>& measurements);

    // A worker keeps at most this many recordings open for its hints, whatever the
    // number of recordings in the import (the least recently used one is closed).
    static constexpr std::size_t kMaxOpenFiles = 4;
    std::size_t max_open_files() const { return max_open_files_; }
    std::size_t open_files() const;

private:
    struct File {
        std::string path;
        int fd = -1;
        std::int64_t data_start = 0;
        std::int64_t bytes_per_frame = 0;
    };
    const File& file_of(const std::string& file_format, const std::string& path);

    std::size_t max_open_files_;
    std::vector<File> files_;  // most recently used first
};

}  // namespace brellix
