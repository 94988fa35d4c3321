#pragma once
// Rational resampling of a stream by up/down, in double precision: the input
// arrives in pieces of any size and every output sample is computed as soon as
// the input it needs is in, so memory holds about one filter length of input
// whatever the stream's length. The result is that of PolyphaseResampler on the
// whole stream at once: the same default filter (Kaiser β 5.0, 20·max(up, down) + 1
// taps, cut-off 1/max(up, down), gain up), the same alignment, zeros beyond both
// ends, ⌈n·up/down⌉ output samples for n input samples. A filter of one's own
// (odd length, centred) may replace the default one.

#include <complex>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace brellix {

class StreamingResampler {
public:
    // The factors are reduced by their greatest common divisor first.
    StreamingResampler(std::int64_t up, std::int64_t down);
    // With the given taps (an odd number) in place of the default filter.
    StreamingResampler(std::int64_t up, std::int64_t down, const std::vector<double>& filter);

    std::int64_t up() const { return up_; }
    std::int64_t down() const { return down_; }
    std::size_t output_length(std::size_t input_length) const;

    // Begins a stream of `input_length` samples (the end is where zeros begin).
    void start(std::size_t input_length);
    // The next samples of the stream; at most the samples still missing are taken.
    void push(std::span<const std::complex<double>> samples);
    // The output of the stream not taken yet; complete once all its samples were pushed.
    std::span<const std::complex<double>> output() const { return {output_.data(), output_.size()}; }
    // Hands over the output computed so far and forgets it: a stream whose output
    // is passed on at once keeps none of it.
    void take_output(std::vector<std::complex<double>>& destination);
    bool complete() const { return next_output_ == output_total_; }

    // Input samples held at most (for memory tests).
    std::size_t history_capacity() const { return history_.capacity() / 2; }

private:
    void set_filter(const std::vector<double>& h);
    void compute_ready_outputs();
    // `count` samples from number `first` on, from the kept samples and the piece
    // being pushed.
    const double* samples_from(std::size_t first, std::size_t count);

    std::int64_t up_;
    std::int64_t down_;
    std::size_t half_length_ = 0;
    std::size_t taps_per_phase_ = 0;
    // Per phase the taps meeting input samples in increasing order, each written
    // twice to meet the I and the Q value of an interleaved sample.
    std::vector<double> phase_taps_;

    std::size_t input_length_ = 0;
    std::size_t received_ = 0;
    // Interleaved I/Q of the kept input samples, from number history_start_ on,
    // and of the piece being pushed, from number fresh_start_ on.
    std::vector<double> history_;
    std::size_t history_start_ = 0;
    const double* fresh_ = nullptr;
    std::size_t fresh_start_ = 0;
    std::vector<double> scratch_;
    std::vector<std::complex<double>> output_;  // outputs not taken yet
    std::size_t output_total_ = 0;
    std::size_t next_output_ = 0;
};

}  // namespace brellix
