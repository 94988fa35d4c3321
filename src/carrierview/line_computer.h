#pragma once
// The arithmetic of one line worker: the samples of a job are mixed by the cached
// oscillator (the Blackman window folded in), resampled to the line rate, turned
// into a spectrum and scaled to 0..1 by their base-10 log magnitudes. The input is
// streamed: oscillator and window are made on the fly piece by piece and the
// resampler keeps one filter length of input, so memory does not grow with the
// frames of a line.

#include <complex>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <stop_token>
#include <vector>

#include "carrierview/carrier_view_job.h"

namespace brellix::carrierview {

class LineResampler;

// The frames of one job, in order, in pieces.
class JobSamples {
public:
    virtual ~JobSamples() = default;
    // Fills the front of `destination` with the next frames; returns how many (0
    // at the end of the samples).
    virtual std::size_t next(std::span<std::complex<float>> destination) = 0;
};

// Whether the cached oscillator of `cached_hz` serves a job mixing at `job_hz`:
// both rounded to steps of half the resolution, halves to the even step, agree.
bool oscillator_reusable(double cached_hz, double job_hz, double resolution_hz);

// The 0..1 scaling of a spectrum's magnitudes: log10 of each (raised to the
// smallest normal float first), the weakest 0 and the strongest 1; equal values
// give zeros.
SpectrumLine normalised_log_spectrum(std::span<const std::complex<double>> spectrum_centred);

class LineComputer {
public:
    static constexpr double kNoOscillatorHz = -999999999.0;
    // Frames taken from the samples at a time.
    static constexpr std::size_t kPieceFrames = 32768;

    LineComputer();
    ~LineComputer();
    LineComputer(const LineComputer&) = delete;
    LineComputer& operator=(const LineComputer&) = delete;

    // The line of the job; none when a stop was requested meanwhile. Throws
    // std::runtime_error when the samples end before the job's frames are in.
    std::optional<SpectrumLine> compute(const CarrierViewJob& job, JobSamples& samples, std::stop_token stop = {});

    // Mixing frequency of the cached oscillator (kNoOscillatorHz before the first job).
    double oscillator_hz() const { return current_frequency_hz_; }
    std::size_t oscillator_updates() const { return oscillator_updates_; }

private:
    void prepare(const CarrierViewJob& job);
    // Multiplies the frames of the piece starting at frame `first` by oscillator and window.
    void mix(std::span<const std::complex<float>> piece, std::int64_t first, std::span<std::complex<double>> out) const;

    double current_frequency_hz_ = kNoOscillatorHz;
    std::size_t oscillator_updates_ = 0;
    std::int64_t window_length_ = 0;  // the window is made once, from the first job
    double sample_rate_ = 0.0;
    // exp(j·2π·f·k/fs) and exp(j·2π·k/(N−1)) for k within one block of the piece,
    // real and imaginary parts apart so that the mixing loop vectorises.
    std::vector<double> oscillator_steps_re_, oscillator_steps_im_;
    std::vector<double> window_steps_re_, window_steps_im_;
    std::unique_ptr<LineResampler> resampler_;
    std::vector<std::complex<float>> piece_;
    std::vector<std::complex<double>> mixed_;
};

}  // namespace brellix::carrierview
