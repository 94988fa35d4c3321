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
    using Complex = std::complex<double>;

    // The IF rate of the blocks to come (designs the audio low-pass).
    void set_sample_rate(int sample_rate_if);

    // N filtered IF samples give N − 1 values in Hz of deviation.
    static std::size_t output_length(std::size_t input_length) { return input_length < 2 ? 0 : input_length - 1; }
    void process(std::span<const Complex> in, std::span<double> out);
    // Each block stands alone.
    void reset() {}

private:
    int sample_rate_ = 0;
    ZeroPhaseFilter lowpass_;
    std::vector<double> phase_;
};

// First-order de-emphasis from rest in every block: y[n] = α·x[n] + (1 − α)·y[n − 1],
// α = 1 / (1 + 1/k), k = 2π · 50 µs · audio rate.
class FmDeemphasis {
public:
    void set_sample_rate(int sample_rate_af);
    // `in` and `out` may be the same span.
    void process(std::span<const double> in, std::span<double> out) const;
    void reset() {}

private:
    double alpha_ = 1.0;
};

// The de-emphasis of one block in place.
void fm_deemphasis(std::span<double> audio, int sample_rate_af);

}  // namespace brellix
