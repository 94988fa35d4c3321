/*
 * Designs FIR filters by the window method: an ideal band response, sampled around the middle tap,
 * is multiplied by a window and scaled to unit gain. The low-pass and high-pass designers turn
 * hertz into a fraction of Nyquist and share one routine. A separate step turns finished taps into
 * complex ones whose response is moved along the frequency axis.
 */
#include "signal/fir_design.h"

#include <cmath>
#include <numbers>
#include <stdexcept>

#include "signal/window.h"

namespace brellix {

namespace {

// The limit at zero is returned directly, since 0/0 would give NaN at the middle tap of an
// odd-length filter.
double sinc(double x) {
    if (x == 0.0) return 1.0;
    const double y = std::numbers::pi * x;
    return std::sin(y) / y;
}

template <typename Tap>
std::vector<std::complex<double>> shifted(std::span<const Tap> taps, double offset_hz, double sample_rate_hz) {
    std::vector<std::complex<double>> out(taps.size());
    // Phase advance per tap in radians: an offset of a quarter of the sample rate gives factors 1,
    // i, −1, −i.
    const double step = 2.0 * std::numbers::pi * offset_hz / sample_rate_hz;
    for (std::size_t n = 0; n < taps.size(); ++n)
        out[n] = std::complex<double>(taps[n]) * std::polar(1.0, step * static_cast<double>(n));
    return out;
}

}  // namespace

std::vector<double> firwin(double cutoff, std::span<const double> window, bool pass_zero) {
    const std::size_t n = window.size();
    if (n == 0) throw std::invalid_argument("A filter needs at least one tap");
    // Written as a negated range so that NaN is refused too.
    if (!(cutoff > 0.0 && cutoff < 1.0)) throw std::invalid_argument("Cut-off must lie between 0 and the Nyquist frequency");
    // With an even count, symmetric taps cancel at Nyquist, leaving no gain there to scale by.
    if (!pass_zero && n % 2 == 0) throw std::invalid_argument("A high-pass filter needs an odd number of taps");
    // Five taps give 2, so m runs from −2 to 2; four give 1.5, so m is never zero.
    const double middle = (static_cast<double>(n) - 1.0) / 2.0;
    std::vector<double> h(n);
    for (std::size_t k = 0; k < n; ++k) {
        const double m = static_cast<double>(k) - middle;
        // Band [0, cutoff] for a low-pass, [cutoff, 1] for a high-pass.
        const double ideal = pass_zero ? cutoff * sinc(cutoff * m) : sinc(m) - cutoff * sinc(cutoff * m);
        h[k] = ideal * window[k];
    }
    // Unit gain at the middle of the first pass band: 0 Hz, or Nyquist for a high-pass.
    const double scale_frequency = pass_zero ? 0.0 : 1.0;
    double gain = 0.0;
    // For a high-pass the cosine alternates between 1 and −1 from tap to tap; for a low-pass this
    // is the plain sum.
    for (std::size_t k = 0; k < n; ++k)
        gain += h[k] * std::cos(std::numbers::pi * (static_cast<double>(k) - middle) * scale_frequency);
    for (double& v : h) v /= gain;
    return h;
}

std::vector<double> design_lowpass(std::size_t taps, double cutoff_hz, double sample_rate_hz) {
    // 3000 Hz at a rate of 48000 Hz becomes 0.125.
    return firwin(cutoff_hz / (sample_rate_hz / 2.0), hamming_window(taps), true);
}

std::vector<double> design_highpass(std::size_t taps, double cutoff_hz, double sample_rate_hz) {
    return firwin(cutoff_hz / (sample_rate_hz / 2.0), hamming_window(taps), false);
}

std::vector<std::complex<double>> filter_fshift(std::span<const double> taps, double offset_hz,
                                                double sample_rate_hz) {
    return shifted(taps, offset_hz, sample_rate_hz);
}

std::vector<std::complex<double>> filter_fshift(std::span<const std::complex<double>> taps, double offset_hz,
                                                double sample_rate_hz) {
    return shifted(taps, offset_hz, sample_rate_hz);
}

}  // namespace brellix
