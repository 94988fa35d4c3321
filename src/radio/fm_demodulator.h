#pragma once
// Wide-band FM: phase → unwrap → difference scaled to Hz, then an order-4
// Butterworth low-pass at 15 kHz run forward and backward; after the conversion to
// the audio rate, a 50 µs de-emphasis that starts from rest in every block.

#include <complex>
#include <span>
#include <vector>

#include "signal/butterworth.h"

namespace brellix {

class FmDemodulator {
public:
    // N filtered IF samples give N − 1 values in Hz of deviation.
    std::vector<double> demodulate(std::span<const std::complex<double>> filtered, int sample_rate_if);

private:
    int lowpass_rate_ = 0;
    TransferFunction lowpass_;
};

// First-order de-emphasis from rest, in place: y[n] = α·x[n] + (1 − α)·y[n − 1],
// α = 1 / (1 + 1/k), k = 2π · 50 µs · audio rate.
void fm_deemphasis(std::span<double> audio, int sample_rate_af);

}  // namespace brellix
