#pragma once
// Centred convolution of an IF block with complex FIR taps, done through the FFT:
// out[k] = Σ taps[i]·in[k + c − i], c = (taps − 1) div 2, the input taken as 0
// outside the block, as many outputs as inputs, `passes` times over (the notches
// run twice for depth). Without taps the block passes unchanged. The taps'
// spectrum is kept for the block length in use, so a steady stream of equal
// blocks costs two transforms per pass.

#include <complex>
#include <cstddef>
#include <span>
#include <vector>

#include "signal/fft.h"

namespace brellix {

class IfFilter {
public:
    using Complex = std::complex<double>;

    IfFilter() = default;
    explicit IfFilter(std::vector<Complex> taps, int passes = 1);

    bool empty() const { return taps_.empty(); }
    const std::vector<Complex>& taps() const { return taps_; }

    // New taps (empty: none), used from the next block on.
    void set_taps(std::vector<Complex> taps);

    // `in` and `out` may be the same span. Each block stands alone (its overlap
    // carries the history), so reset() has nothing to forget.
    void process(std::span<const Complex> in, std::span<Complex> out);
    void reset() {}

private:
    void prepare(std::size_t block_length);
    void convolve(std::span<Complex> block);

    std::vector<Complex> taps_;
    int passes_ = 1;
    std::size_t block_length_ = 0;
    std::size_t transform_length_ = 0;
    FftBuffer<Complex> taps_spectrum_;
    FftBuffer<Complex> work_;
};

}  // namespace brellix
