#pragma once
// Sample reader of WiNRADIO RXW block files.

#include <string>

#include "recording/sample_reader.h"

namespace brellix {

class _WinradioDataFile : public SampleReader {
public:
    _WinradioDataFile(const std::string& file_format, const std::string& file_path);

    std::int64_t frames() const override { return frames_; }
    void seek(std::int64_t frame_pos) override;
    SampleBlock read(std::int64_t frame_count, bool read_dual_channel = false) override;
    void close() override;

private:
    std::int64_t frames_ = 0;
};

}  // namespace brellix
