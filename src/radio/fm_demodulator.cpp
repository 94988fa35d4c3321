/*
 * Turns the phase steps between IF samples into filtered audio, and separately smooths audio-rate
 * blocks with a one-pole recursion. Each set_sample_rate must precede its process, since it
 * derives the coefficients.
 */
#include "radio/fm_demodulator.h"

#include <cmath>
#include <numbers>

#include "signal/analytic.h"

namespace brellix {
namespace {
constexpr double audio_cutoff_hz = 15000.0;
constexpr double deemphasis_seconds = 5e-05;
}  // namespace

void FmDemodulator::set_sample_rate(int sample_rate_if) {
    if (sample_rate_if == sample_rate_ || sample_rate_if <= 0) return;
    sample_rate_ = sample_rate_if;
    // The cut-off is a fraction of the Nyquist frequency: 15000 / 96000 = 0.15625 at 192 kHz.
    lowpass_ = ZeroPhaseFilter(butterworth_lowpass(4, audio_cutoff_hz / (sample_rate_if / 2.0)));
}

void FmDemodulator::process(std::span<const Complex> in, std::span<double> out) {
    if (in.size() < 2) return;
    phase_.resize(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) phase_[i] = std::arg(in[i]);
    unwrap_phase(phase_);
    // A step of π/2 at 200 kHz becomes 50000 Hz.
    const double scale = sample_rate_ / (2.0 * std::numbers::pi);
    for (std::size_t i = 0; i + 1 < phase_.size(); ++i) out[i] = (phase_[i + 1] - phase_[i]) * scale;
    // The filter covers the whole output span, so its length must be exactly one less than the
    // input's.
    lowpass_.process(out, out);
}

void FmDeemphasis::set_sample_rate(int sample_rate_af) {
    const double k = 2.0 * std::numbers::pi * deemphasis_seconds * sample_rate_af;
    alpha_ = 1.0 / (1.0 + 1.0 / k);
}

void FmDeemphasis::process(std::span<const double> in, std::span<double> out) const {
    double previous = 0.0;
    for (std::size_t i = 0; i < in.size(); ++i) {
        // The input is read before the same index is written, which permits in-place use.
        previous = alpha_ * in[i] + (1.0 - alpha_) * previous;
        out[i] = previous;
    }
}

void fm_deemphasis(std::span<double> audio, int sample_rate_af) {
    FmDeemphasis deemphasis;
    deemphasis.set_sample_rate(sample_rate_af);
    deemphasis.process(audio, audio);
}

}  // namespace brellix
