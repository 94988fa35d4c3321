#include "carrierview/line_computer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <stdexcept>
#include <string>

#include "signal/fft.h"
#include "signal/streaming_resampler.h"

namespace brellix::carrierview {

namespace {

// Oscillator and window are exact at the start of every block and stepped by
// tabled phasors inside it, so rounding cannot build up over millions of frames.
constexpr std::size_t kBlock = 1024;

std::complex<double> unit_phasor(double turns) {
    const double angle = 2.0 * std::numbers::pi * (turns - std::floor(turns));
    return {std::cos(angle), std::sin(angle)};
}

}  // namespace

std::size_t line_length(std::int64_t sample_num_input, std::int64_t up, std::int64_t down) {
    if (sample_num_input <= 0 || up <= 0 || down <= 0) return 0;
    return static_cast<std::size_t>((sample_num_input * up + down - 1) / down);
}

bool oscillator_reusable(double cached_hz, double job_hz, double resolution_hz) {
    const double critical_resolution_hz = resolution_hz / 2.0;
    return std::nearbyint(cached_hz / critical_resolution_hz) == std::nearbyint(job_hz / critical_resolution_hz);
}

SpectrumLine normalised_log_spectrum(std::span<const std::complex<double>> spectrum_centred) {
    constexpr double smallest_normal32 = std::numeric_limits<float>::min();  // 2^-126
    SpectrumLine line(spectrum_centred.size());
    for (std::size_t k = 0; k < line.size(); ++k)
        line[k] = std::log10(std::max(std::abs(spectrum_centred[k]), smallest_normal32));
    if (line.empty()) return line;
    const auto [low, high] = std::minmax_element(line.begin(), line.end());
    const double spectrum_min = *low;
    double spectrum_max = *high;
    if (spectrum_max <= spectrum_min) spectrum_max = spectrum_min + 0.0001;
    for (double& value : line) value = (value - spectrum_min) / (spectrum_max - spectrum_min);
    return line;
}

LineComputer::LineComputer() = default;
LineComputer::~LineComputer() = default;

void LineComputer::prepare(const CarrierViewJob& job) {
    if (job.sample_num_input <= 0) throw std::invalid_argument("a carrier view line needs at least one frame");
    if (!(job.sample_rate_input > 0.0) || !(job.resolution_hz > 0.0))
        throw std::invalid_argument("a carrier view line needs a sampling rate and a resolution above 0");
    if (window_length_ == 0) window_length_ = job.sample_num_input;
    if (job.sample_num_input != window_length_)
        throw std::invalid_argument("the line has " + std::to_string(job.sample_num_input) +
                                    " frames but the worker's window " + std::to_string(window_length_));
    if (window_steps_.empty()) {
        window_steps_.resize(kBlock);
        const double turns_per_frame = window_length_ > 1 ? 1.0 / static_cast<double>(window_length_ - 1) : 0.0;
        for (std::size_t k = 0; k < kBlock; ++k) window_steps_[k] = unit_phasor(turns_per_frame * static_cast<double>(k));
    }
    if (!oscillator_reusable(current_frequency_hz_, job.frequency_hz, job.resolution_hz) ||
        job.sample_rate_input != sample_rate_) {
        current_frequency_hz_ = job.frequency_hz;
        sample_rate_ = job.sample_rate_input;
        ++oscillator_updates_;
        oscillator_steps_.resize(kBlock);
        const double turns_per_frame = current_frequency_hz_ / sample_rate_;
        for (std::size_t k = 0; k < kBlock; ++k)
            oscillator_steps_[k] = unit_phasor(std::fmod(turns_per_frame * static_cast<double>(k), 1.0));
    }
    if (!resampler_ || resampler_->up() * job.sample_down != resampler_->down() * job.sample_up)
        resampler_ = std::make_unique<StreamingResampler>(job.sample_up, job.sample_down);
}

void LineComputer::mix(std::span<const std::complex<float>> piece, std::int64_t first,
                       std::span<std::complex<double>> out) const {
    const bool single_point = window_length_ == 1;
    const double window_turns = single_point ? 0.0 : 1.0 / static_cast<double>(window_length_ - 1);
    for (std::size_t start = 0; start < piece.size(); start += kBlock) {
        const auto frame = static_cast<double>(first + static_cast<std::int64_t>(start));
        const std::complex<double> oscillator = unit_phasor(std::fmod(current_frequency_hz_ * frame, sample_rate_) / sample_rate_);
        const std::complex<double> window_phase = unit_phasor(frame * window_turns);
        const std::size_t end = std::min(piece.size(), start + kBlock);
        for (std::size_t i = start; i < end; ++i) {
            const std::size_t k = i - start;
            const double c1 = (window_phase * window_steps_[k]).real();  // cos(2πn/(N−1))
            const double w = single_point ? 1.0 : 0.42 - 0.5 * c1 + 0.08 * (2.0 * c1 * c1 - 1.0);
            const std::complex<double> x(piece[i].real(), piece[i].imag());
            out[i] = x * (oscillator * oscillator_steps_[k]) * w;
        }
    }
}

std::optional<SpectrumLine> LineComputer::compute(const CarrierViewJob& job, JobSamples& samples,
                                                  std::stop_token stop) {
    prepare(job);
    const auto frames = job.sample_num_input;
    resampler_->start(static_cast<std::size_t>(frames));
    piece_.resize(kPieceFrames);
    mixed_.resize(kPieceFrames);
    std::int64_t done = 0;
    while (done < frames) {
        if (stop.stop_requested()) return std::nullopt;
        const auto wanted = static_cast<std::size_t>(std::min<std::int64_t>(frames - done, kPieceFrames));
        const std::size_t got = samples.next(std::span(piece_).first(wanted));
        if (got == 0)
            throw std::runtime_error("the recordings end " + std::to_string(frames - done) + " of " +
                                     std::to_string(frames) + " frames before the end of line " +
                                     std::to_string(job.index));
        const auto mixed = std::span(mixed_).first(std::min(got, wanted));
        mix(std::span(piece_).first(mixed.size()), done, mixed);
        resampler_->push(mixed);
        done += static_cast<std::int64_t>(mixed.size());
    }
    const auto resampled = resampler_->output();
    const std::size_t m = resampled.size();
    FftBuffer<std::complex<double>> input(m);
    FftBuffer<std::complex<double>> spectrum(m);
    std::copy(resampled.begin(), resampled.end(), input.data());
    fft_forward_out_of_place(input.data(), spectrum.data(), m);
    // Zero frequency to element m / 2.
    std::vector<std::complex<double>> centred(m);
    for (std::size_t k = 0; k < m; ++k) centred[(k + m / 2) % m] = spectrum[k];
    return normalised_log_spectrum(centred);
}

}  // namespace brellix::carrierview
