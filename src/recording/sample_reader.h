#pragma once
// The contract shared by every sample reader: float I/Q rows with full scale 1.0 at
// any frame of a recording. A reader belongs to one thread.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace brellix {

// Frames as rows of single-precision floats, row-major: 2 columns (I, Q), or 4
// (I1, Q1, I2, Q2) for a two-channel recording read with both channels. Two columns
// have the memory layout of std::complex<float>.
struct SampleBlock {
    std::vector<float> values;
    std::size_t columns = 2;

    std::size_t rows() const { return columns == 0 ? 0 : values.size() / columns; }
    float at(std::size_t row, std::size_t column) const { return values[row * columns + column]; }
};

class SampleReader {
public:
    virtual ~SampleReader() = default;

    virtual std::int64_t frames() const = 0;
    virtual void seek(std::int64_t frame_pos) = 0;
    virtual SampleBlock read(std::int64_t frame_count, bool read_dual_channel = false) = 0;
    virtual void close() = 0;
};

}  // namespace brellix
