#pragma once
// The contract shared by every sample reader: float I/Q rows with full scale 1.0 at
// any frame of a recording. A reader belongs to one thread.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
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
    // The same frames as read() into the caller's buffer, which must hold
    // frame_count × read_columns(read_dual_channel) values: the file readers make no
    // new array per read and fill nothing twice. Returns the rows written (as many
    // as read() would give). Errors as read(); the buffer's content is then
    // undefined. This fallback reads a block and copies it.
    virtual std::size_t read_into(std::span<float> destination, std::int64_t frame_count,
                                  bool read_dual_channel = false) {
        const SampleBlock block = read(frame_count, read_dual_channel);
        if (block.values.size() > destination.size()) throw std::invalid_argument("sample buffer too small");
        std::copy(block.values.begin(), block.values.end(), destination.begin());
        return block.rows();
    }
    // Columns of the rows read: 4 for both channels of a two-channel recording
    // (readers of such recordings override this), else 2.
    virtual std::size_t read_columns(bool /*read_dual_channel*/) const { return 2; }
    virtual void close() = 0;
};

}  // namespace brellix
