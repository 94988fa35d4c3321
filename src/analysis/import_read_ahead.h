#pragma once
// Read-ahead of the samples a worker is about to measure: the byte ranges of a
// job's snippets are announced to the system at once, so the disk works on all of
// them while the worker is still busy with the transforms of the job before.

#include <cstdint>
#include <string>
#include <unordered_map>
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

private:
    struct File {
        int fd = -1;
        std::int64_t data_start = 0;
        std::int64_t bytes_per_frame = 0;
    };
    const File& file_of(const std::string& file_format, const std::string& path);

    std::unordered_map<std::string, File> files_;
};

}  // namespace brellix
