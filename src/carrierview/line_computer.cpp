/*
 * Turns the samples of one job into one scaled spectrum line. compute() lets prepare() check the
 * job and bring tables and resampler up to date, then mixes and resamples piece by piece, and
 * finally transforms, centres and scales the result. Oscillator, window and resampler are kept
 * from job to job, so a computer handles one job at a time, and lines of one length only:
 * prepare() throws for any other.
 */
#include "carrierview/line_computer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <stdexcept>
#include <string>

#include "signal/fft.h"
#include "carrierview/line_resampler.h"
#include "signal/vector_clones.h"

namespace brellix::carrierview {

namespace {

// Oscillator and window are exact at the start of every block and stepped by
// tabled phasors inside it, so rounding cannot build up over millions of frames.
constexpr std::size_t kBlock = 1024;

// Dropping the whole turns keeps the angle between 0 and 2π, also for negative input: -0.25 turns
// become 0.75.
std::complex<double> unit_phasor(double turns) {
    const double angle = 2.0 * std::numbers::pi * (turns - std::floor(turns));
    return {std::cos(angle), std::sin(angle)};
}

void tabulate(double turns_per_frame, bool wrap, std::vector<double>& re, std::vector<double>& im) {
    re.resize(kBlock);
    im.resize(kBlock);
    for (std::size_t k = 0; k < kBlock; ++k) {
        const double turns = turns_per_frame * static_cast<double>(k);
        const std::complex<double> p = unit_phasor(wrap ? std::fmod(turns, 1.0) : turns);
        re[k] = p.real();
        im[k] = p.imag();
    }
}

// One block of the product x[n]·exp(j2πfn/fs)·w[n]: oscillator and window phase
// exact at the block's start, stepped by the tables inside it. Plain real
// arithmetic, so that the loop vectorises.
BRELLIX_VECTOR_CLONES void mix_block(const float* in, double* out, std::size_t count, std::complex<double> oscillator,
                                     std::complex<double> window_phase, const double* osc_re, const double* osc_im,
                                     const double* win_re, const double* win_im, bool single_point) {
    const double o_re = oscillator.real(), o_im = oscillator.imag();
    const double p_re = window_phase.real(), p_im = window_phase.imag();
    for (std::size_t k = 0; k < count; ++k) {
        const double c1 = p_re * win_re[k] - p_im * win_im[k];  // cos(2πn/(N−1))
        // The cosine of the double angle is 2·c1² − 1, which saves a second table. At the window's
        // edge c1 = 1 gives 0.42 − 0.5 + 0.08 = 0, in its middle c1 = −1 gives 0.42 + 0.5 + 0.08 =
        // 1. A one-frame line gets weight 1, as the edge value would blank it.
        const double w = single_point ? 1.0 : 0.42 - 0.5 * c1 + 0.08 * (2.0 * c1 * c1 - 1.0);
        const double r = o_re * osc_re[k] - o_im * osc_im[k];
        const double i = o_re * osc_im[k] + o_im * osc_re[k];
        const double x_re = static_cast<double>(in[2 * k]) * w;
        const double x_im = static_cast<double>(in[2 * k + 1]) * w;
        out[2 * k] = x_re * r - x_im * i;
        out[2 * k + 1] = x_re * i + x_im * r;
    }
}

}  // namespace

std::size_t line_length(std::int64_t sample_num_input, std::int64_t up, std::int64_t down) {
    if (sample_num_input <= 0 || up <= 0 || down <= 0) return 0;
    // Rounds up: 1000 frames at 1:16 give (1000 + 15) / 16 = 63 values.
    return static_cast<std::size_t>((sample_num_input * up + down - 1) / down);
}

bool oscillator_reusable(double cached_hz, double job_hz, double resolution_hz) {
    const double critical_resolution_hz = resolution_hz / 2.0;
    // With a resolution of 10 Hz the step is 5 Hz: an oscillator at 1000 Hz (step 200) also serves
    // 1002 Hz (200.4), but not 1003 Hz (200.6, so step 201).
    return std::nearbyint(cached_hz / critical_resolution_hz) == std::nearbyint(job_hz / critical_resolution_hz);
}

SpectrumLine normalised_log_spectrum(std::span<const std::complex<double>> spectrum_centred) {
    constexpr double smallest_normal32 = std::numeric_limits<float>::min();  // 2^-126
    SpectrumLine line(spectrum_centred.size());
    for (std::size_t k = 0; k < line.size(); ++k)
        line[k] = std::log10(std::max(std::abs(spectrum_centred[k]), smallest_normal32));
    // For an empty line minmax_element returns end iterators, which must not be dereferenced.
    if (line.empty()) return line;
    const auto [low, high] = std::minmax_element(line.begin(), line.end());
    // Copied out before the scaling loop, which overwrites the elements that low and high point
    // to.
    const double spectrum_min = *low;
    double spectrum_max = *high;
    // A flat spectrum would otherwise divide 0 by 0.
    if (spectrum_max <= spectrum_min) spectrum_max = spectrum_min + 0.0001;
    for (double& value : line) value = (value - spectrum_min) / (spectrum_max - spectrum_min);
    return line;
}

LineComputer::LineComputer() = default;
// Defined here because unique_ptr needs the complete LineResampler to delete it, and the header
// only declares that class.
LineComputer::~LineComputer() = default;

void LineComputer::prepare(const CarrierViewJob& job) {
    if (job.sample_num_input <= 0) throw std::invalid_argument("a carrier view line needs at least one frame");
    // Written as a negated comparison so that NaN is refused too.
    if (!(job.sample_rate_input > 0.0) || !(job.resolution_hz > 0.0))
        throw std::invalid_argument("a carrier view line needs a sampling rate and a resolution above 0");
    if (window_length_ == 0) window_length_ = job.sample_num_input;
    if (job.sample_num_input != window_length_)
        throw std::invalid_argument("the line has " + std::to_string(job.sample_num_input) +
                                    " frames but the worker's window " + std::to_string(window_length_));
    if (window_steps_re_.empty())
        tabulate(window_length_ > 1 ? 1.0 / static_cast<double>(window_length_ - 1) : 0.0, false, window_steps_re_,
                 window_steps_im_);
    // The first job always gets in here, since sample_rate_ starts at 0 and the job's rate is
    // above 0. On reuse the old frequency stays current, so mix() computes its block phases with
    // the frequency the tables were made for.
    if (!oscillator_reusable(current_frequency_hz_, job.frequency_hz, job.resolution_hz) ||
        job.sample_rate_input != sample_rate_) {
        current_frequency_hz_ = job.frequency_hz;
        sample_rate_ = job.sample_rate_input;
        ++oscillator_updates_;
        tabulate(current_frequency_hz_ / sample_rate_, true, oscillator_steps_re_, oscillator_steps_im_);
    }
    // Compared crosswise because the resampler holds the reduced ratio: a job of 2:32 matches
    // 1:16, as 1 · 32 = 16 · 2, and keeps the resampler.
    if (!resampler_ || resampler_->up() * job.sample_down != resampler_->down() * job.sample_up)
        resampler_ = std::make_unique<LineResampler>(job.sample_up, job.sample_down);
}

void LineComputer::mix(std::span<const std::complex<float>> piece, std::int64_t first,
                       std::span<std::complex<double>> out) const {
    const bool single_point = window_length_ == 1;
    const double window_turns = single_point ? 0.0 : 1.0 / static_cast<double>(window_length_ - 1);
    for (std::size_t start = 0; start < piece.size(); start += kBlock) {
        // Counted from the start of the line, not of the piece, so the phase runs on across pieces
        // of any length.
        const auto frame = static_cast<double>(first + static_cast<std::int64_t>(start));
        // Whole periods come off before the division: 1500 Hz at frame 1024 and a rate of 1 MHz
        // gives 1,536,000 mod 1,000,000, which is 0.536 turns.
        const std::complex<double> oscillator = unit_phasor(std::fmod(current_frequency_hz_ * frame, sample_rate_) / sample_rate_);
        const std::complex<double> window_phase = unit_phasor(frame * window_turns);
        const std::size_t count = std::min(piece.size(), start + kBlock) - start;
        mix_block(reinterpret_cast<const float*>(piece.data() + start), reinterpret_cast<double*>(out.data() + start),
                  count, oscillator, window_phase, oscillator_steps_re_.data(), oscillator_steps_im_.data(),
                  window_steps_re_.data(), window_steps_im_.data(), single_point);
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
        // Checked before each piece; a stop raised during the last piece no longer keeps the line
        // from being finished.
        if (stop.stop_requested()) return std::nullopt;
        const auto wanted = static_cast<std::size_t>(std::min<std::int64_t>(frames - done, kPieceFrames));
        const std::size_t got = samples.next(std::span(piece_).first(wanted));
        if (got == 0)
            throw std::runtime_error("the recordings end " + std::to_string(frames - done) + " of " +
                                     std::to_string(frames) + " frames before the end of line " +
                                     std::to_string(job.index));
        // A short piece is fine, as the loop asks again for the rest. The minimum keeps the span
        // inside the buffer should a source report more than it was asked for.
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
    // For m = 4 the elements 0, 1, 2, 3 go to 2, 3, 0, 1; for m = 5 the elements 3 and 4 go to 0
    // and 1.
    for (std::size_t k = 0; k < m; ++k) centred[(k + m / 2) % m] = spectrum[k];
    return normalised_log_spectrum(centred);
}

}  // namespace brellix::carrierview
