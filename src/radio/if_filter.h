#pragma once
// Centred convolution of an IF block with complex FIR taps, done through the FFT:
// out[k] = Σ taps[i]·in[k + c − i], c = (taps − 1) div 2, the input taken as 0
// outside the block, as many outputs as inputs, `passes` times over (the notches
// run twice for depth). Without taps the block passes unchanged. The taps'
// spectrum is kept for the block length in use, so a steady stream of equal
// blocks costs two transforms per pass.
//
// New taps while a playback runs would change the sound at a block seam with a
// click: the first block after a change is filtered both ways and faded from the
// old result to the new one across its core.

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

    bool empty() const { return now_.taps.empty(); }
    const std::vector<Complex>& taps() const { return now_.taps; }

    // New taps (empty: none), used from the next block on, faded in over its core.
    void set_taps(std::vector<Complex> taps);
    // The overlap at each end of the blocks to come (the fade runs between).
    void set_overlap(std::size_t overlap) { overlap_ = overlap; }

    // Readies the taps' spectrum and the transform for blocks of `block_length`
    // ahead of the first such block, which then only filters.
    void prepare_for(std::size_t block_length);
    // `in` and `out` may be the same span.
    void process(std::span<const Complex> in, std::span<Complex> out);
    // A playback start: nothing sounded before, so new taps apply at once.
    void reset() { fading_ = false; }

private:
    struct Kernel {
        std::vector<Complex> taps;
        std::size_t block_length = 0;
        std::size_t transform_length = 0;
        FftBuffer<Complex> spectrum;
    };
    void prepare(Kernel& kernel, std::size_t block_length);
    void filter(Kernel& kernel, std::span<Complex> block);

    Kernel now_;
    Kernel before_;  // the taps being faded out
    bool fading_ = false;
    int passes_ = 1;
    std::size_t overlap_ = 0;
    FftBuffer<Complex> work_;
    std::vector<Complex> faded_out_;
};

}  // namespace brellix
