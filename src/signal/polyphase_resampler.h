#pragma once
// Rational resampling by up/down with a polyphase filter that computes only the
// samples kept: up-sample by `up` (zeros between the samples), low-pass, keep every
// `down`-th sample. n input samples give ⌈n·up/down⌉ output samples, aligned with
// the input and with zeros assumed beyond both ends:
//   y[k] = Σ x[n]·h[k·down − n·up + (h.size() − 1)/2].
// The default filter is a Kaiser-window (β 5.0) low-pass of 20·max(up, down) + 1
// taps with cut-off 1/max(up, down) of the Nyquist frequency and gain `up`.

#include <complex>
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace brellix {

class PolyphaseResampler {
public:
    // The factors are reduced by their greatest common divisor first.
    PolyphaseResampler(std::int64_t up, std::int64_t down);

    static std::vector<double> default_filter(std::int64_t up, std::int64_t down);

    std::int64_t up() const { return up_; }
    std::int64_t down() const { return down_; }
    std::size_t output_length(std::size_t input_length) const;

    // out holds output_length(in.size()) samples. Each call stands alone: the
    // blocks of a stream carry their own history.
    void process(std::span<const std::complex<float>> in, std::span<std::complex<float>> out);
    // Only outputs first … last − 1 of the same; the others are left as they are.
    void process(std::span<const std::complex<float>> in, std::span<std::complex<float>> out, std::size_t first,
                 std::size_t last);
    // The outputs whose filter reaches only samples in[input_begin … input_end − 1]:
    // [first, last). Such outputs depend on those samples alone.
    std::pair<std::size_t, std::size_t> outputs_within(std::size_t input_begin, std::size_t input_end) const;

private:
    std::int64_t up_;
    std::int64_t down_;
    std::size_t half_length_;
    std::size_t taps_per_phase_;  // a multiple of 8, so a phase is whole 16-float runs
    // Per phase p, the taps that meet input samples in increasing order, each
    // written twice to meet the I and the Q value of an interleaved sample.
    std::vector<float> phase_taps_;
    std::vector<float> edge_window_;  // one phase's input samples near the ends, zeros outside
};

}  // namespace brellix
