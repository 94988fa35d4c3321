#pragma once
// The resampling of a line's mixed samples to the line rate. A large decimation
// (the usual case: 2 MHz to a few hundred Hz) runs in stages instead of one long
// filter: first, where the rates allow it, a triangular filter (two cascaded
// moving sums) whose zeros sit on the bands that would fold onto the line; then a
// short Kaiser filter that removes what else would fold into the line's band; then
// the default design for the last factor of 16 or more. That costs about a sixth
// of the arithmetic of one long filter and keeps each stage's input in the
// processor's cache; the line's bins differ from the one-stage design only far
// down its filter slopes (at least 80 dB). Output length and alignment are those
// of one stage.

#include <complex>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace brellix {
class StreamingResampler;
}

namespace brellix::carrierview {

class LineResampler {
public:
    // Decimation left for the last stage at least: its default filter then has
    // room for the middle stage's transition band.
    static constexpr std::int64_t kMinLastStage = 16;

    LineResampler(std::int64_t up, std::int64_t down);
    ~LineResampler();

    // The decimation of the stages before the last, or 1 when one stage does it all.
    static std::int64_t first_stage_factor(std::int64_t up, std::int64_t down);
    // The triangular stage's factor within `first_factor`, or 1 for none: it must
    // keep what folds onto the line 80 dB down.
    static std::int64_t triangle_factor(std::int64_t first_factor, std::int64_t down);
    // Triangle of 2 × factor − 1 taps, gain 1.
    static std::vector<double> triangle_filter(std::int64_t factor);
    // Kaiser β 8 (about 80 dB), 6 × factor + 1 taps, cut-off at the stage's new Nyquist frequency.
    static std::vector<double> kaiser_stage_filter(std::int64_t factor);

    std::int64_t up() const { return up_; }
    std::int64_t down() const { return down_; }
    std::size_t stage_count() const { return stages_.size(); }
    void start(std::size_t input_length);
    void push(std::span<const std::complex<double>> samples);
    std::span<const std::complex<double>> output() const;
    bool complete() const;

private:
    std::int64_t up_;
    std::int64_t down_;
    std::vector<std::unique_ptr<StreamingResampler>> stages_;  // the last keeps its output
    std::vector<std::complex<double>> between_[2];
};

}  // namespace brellix::carrierview
