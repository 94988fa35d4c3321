#pragma once
// The last step of the AM family at the IF rate: the envelope of each sample, or
// the two channels of a binaural mode:
//   "CSB"  left = Q − H{I}, right = I − H{Q} (H: Hilbert transform of the block)
//   "FIL"  the real parts through the lower and the upper sideband filter
//   "I/Q"  left = I, right = Q;   "I±Q"  left = I + Q, right = I − Q

#include <complex>
#include <span>
#include <vector>

#include "radio/player_settings.h"
#include "signal/fft.h"

namespace brellix {

class AmDetector {
public:
    using Complex = std::complex<double>;

    AmDetector();

    void set_mode(BinauralMode mode) { mode_ = mode; }
    BinauralMode mode() const { return mode_; }
    bool two_channels() const { return mode_ != BinauralMode::off; }

    // One IF block into `left` and, in a binaural mode, `right` (each as long as
    // the block; `right` is not touched without a binaural mode).
    void process(std::span<const Complex> in, std::span<double> left, std::span<double> right);
    void reset() {}

private:
    void split_csb(std::span<const Complex> in, std::span<double> left, std::span<double> right);

    BinauralMode mode_ = BinauralMode::off;
    ComplexTaps lower_sideband_;
    ComplexTaps upper_sideband_;
    std::vector<double> i_part_, q_part_;
    std::vector<Complex> analytic_i_, analytic_q_;
    FftBuffer<Complex> work_;
};

}  // namespace brellix
