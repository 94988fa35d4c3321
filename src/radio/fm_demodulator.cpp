#include "radio/fm_demodulator.h"

#include <cmath>
#include <numbers>

#include "signal/analytic.h"

namespace brellix {
namespace {
constexpr double audio_cutoff_hz = 15000.0;
constexpr double deemphasis_seconds = 5e-05;
}  // namespace

std::vector<double> FmDemodulator::demodulate(std::span<const std::complex<double>> filtered, int sample_rate_if) {
    if (filtered.size() < 2) return {};
    if (lowpass_rate_ != sample_rate_if) {
        lowpass_ = butterworth_lowpass(4, audio_cutoff_hz / (sample_rate_if / 2.0));
        lowpass_rate_ = sample_rate_if;
    }
    std::vector<double> phase(filtered.size());
    for (std::size_t i = 0; i < filtered.size(); ++i) phase[i] = std::arg(filtered[i]);
    unwrap_phase(phase);
    const double scale = sample_rate_if / (2.0 * std::numbers::pi);
    std::vector<double> frequency(filtered.size() - 1);
    for (std::size_t i = 0; i + 1 < phase.size(); ++i) frequency[i] = (phase[i + 1] - phase[i]) * scale;
    return forward_backward_filter(lowpass_, frequency);
}

void fm_deemphasis(std::span<double> audio, int sample_rate_af) {
    const double k = 2.0 * std::numbers::pi * deemphasis_seconds * sample_rate_af;
    const double alpha = 1.0 / (1.0 + 1.0 / k);
    double previous = 0.0;
    for (double& x : audio) {
        previous = alpha * x + (1.0 - alpha) * previous;
        x = previous;
    }
}

}  // namespace brellix
