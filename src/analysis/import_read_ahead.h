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

class ReadAhead {
public:
    ReadAhead() = default;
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
    std::size_t open_files() const;

private:
    struct File {
        std::string path;
        int fd = -1;
        std::int64_t data_start = 0;
        std::int64_t bytes_per_frame = 0;
    };
    const File& file_of(const std::string& file_format, const std::string& path);

    std::vector<File> files_;  // most recently used first
};

}  // namespace brellix
