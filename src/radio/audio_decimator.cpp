#include "radio/audio_decimator.h"

#include <cmath>
#include <numbers>

namespace brellix {
namespace {

double bessel_i0(double x) {
    double sum = 1.0, term = 1.0;
    const double quarter_square = x * x / 4.0;
    for (int k = 1; k < 500 && term > 1e-17 * sum; ++k) {
        term *= quarter_square / (static_cast<double>(k) * k);
        sum += term;
    }
    return sum;
}

// Window-method low-pass: sinc at `cutoff` (fraction of Nyquist) times a Kaiser
// window, scaled to unit gain at 0 Hz.
std::vector<double> kaiser_lowpass(std::size_t taps, double cutoff, double beta) {
    std::vector<double> h(taps);
    const double middle = (static_cast<double>(taps) - 1.0) / 2.0;
    double sum = 0.0;
    for (std::size_t i = 0; i < taps; ++i) {
        const double m = static_cast<double>(i) - middle;
        const double arg = std::numbers::pi * cutoff * m;
        const double sinc = m == 0.0 ? 1.0 : std::sin(arg) / arg;
        const double ratio = middle == 0.0 ? 0.0 : m / middle;
        const double window = bessel_i0(beta * std::sqrt(std::max(0.0, 1.0 - ratio * ratio))) / bessel_i0(beta);
        h[i] = cutoff * sinc * window;
        sum += h[i];
    }
    for (double& v : h) v /= sum;
    return h;
}

}  // namespace

AudioDecimator::AudioDecimator(std::size_t factor) : factor_(factor == 0 ? 1 : factor) {
    if (factor_ > 1) taps_ = kaiser_lowpass(20 * factor_ + 1, 1.0 / static_cast<double>(factor_), 5.0);
}

void AudioDecimator::process(std::span<const double> in, std::span<double> out) const {
    const std::size_t n = in.size();
    const std::size_t count = output_length(n, factor_);
    if (factor_ == 1) {
        std::copy(in.begin(), in.end(), out.begin());
        return;
    }
    // y[k] = Σ_j h[j]·x[k·r + 10·r − j]
    const std::ptrdiff_t half = static_cast<std::ptrdiff_t>(10 * factor_);
    const std::ptrdiff_t taps = static_cast<std::ptrdiff_t>(taps_.size());
    const std::ptrdiff_t length = static_cast<std::ptrdiff_t>(n);
    for (std::size_t k = 0; k < count; ++k) {
        const std::ptrdiff_t anchor = static_cast<std::ptrdiff_t>(k * factor_) + half;
        const std::ptrdiff_t first = std::max<std::ptrdiff_t>(0, anchor - length + 1);
        const std::ptrdiff_t last = std::min<std::ptrdiff_t>(taps - 1, anchor);
        double sum = 0.0;
        for (std::ptrdiff_t j = first; j <= last; ++j)
            sum += taps_[static_cast<std::size_t>(j)] * in[static_cast<std::size_t>(anchor - j)];
        out[k] = sum;
    }
}

std::vector<double> AudioDecimator::process(std::span<const double> in) const {
    std::vector<double> out(output_length(in.size(), factor_));
    process(in, out);
    return out;
}

}  // namespace brellix
