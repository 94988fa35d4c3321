/*
 * Splits a line's decimation into factors and passes the samples through one stage per factor. The
 * static functions pick factors that divide without remainder, and the constructor builds the
 * stages from them in running order. start() comes before push(), as it tells each stage its input
 * length; the result gathers in the last stage, where output() reads it.
 */
#include "carrierview/line_resampler.h"

#include <cmath>
#include <numbers>
#include <numeric>

#include "signal/fir_design.h"
#include "signal/streaming_resampler.h"
#include "signal/window.h"

namespace brellix::carrierview {

namespace {

// Amplitude of the triangular filter of `factor` at a frequency (a fraction of the rate).
double triangle_response(std::int64_t factor, double frequency) {
    const double r = static_cast<double>(factor);
    // The response of one moving sum; two in a row square it. Frequency 0 would give 0 / 0, but
    // the folding frequency passed in is above 0.
    const double single = std::sin(std::numbers::pi * r * frequency) / (r * std::sin(std::numbers::pi * frequency));
    return single * single;
}

}  // namespace

std::int64_t LineResampler::first_stage_factor(std::int64_t up, std::int64_t down) {
    const std::int64_t divisor = std::gcd(up, down);
    up /= divisor;
    down /= divisor;
    if (up != 1) return 1;
    // The largest divisor wins: 1:10000 starts at 625, which divides it and leaves 16, while 1:100
    // passes over 6 and takes 5, leaving 20.
    for (std::int64_t factor = down / kMinLastStage; factor >= 4; --factor)
        if (down % factor == 0) return factor;
    return 1;
}

std::int64_t LineResampler::triangle_factor(std::int64_t first_factor, std::int64_t down) {
    // The nearest band that folds onto the line ends one line rate short of the
    // triangle's output rate; the Kaiser stage after it keeps a factor of 4 at least.
    for (std::int64_t factor = first_factor / 4; factor >= 4; --factor) {
        if (first_factor % factor != 0) continue;
        const double folding = 1.0 / static_cast<double>(factor) - 1.0 / static_cast<double>(down);
        // An amplitude of 1e-4 is 80 dB down. For 625 within 10000, factor 125 lets about 1.6e-4
        // through and is refused; 25 lets about 6e-6 through and is taken.
        if (triangle_response(factor, folding) <= 1e-4) return factor;
    }
    return 1;
}

std::vector<double> LineResampler::triangle_filter(std::int64_t factor) {
    std::vector<double> taps(static_cast<std::size_t>(2 * factor - 1));
    const double scale = 1.0 / static_cast<double>(factor * factor);
    // Factor 4 gives 1, 2, 3, 4, 3, 2, 1, each over 16, which add up to 1.
    for (std::int64_t i = 0; i < 2 * factor - 1; ++i)
        taps[static_cast<std::size_t>(i)] = static_cast<double>(factor - std::llabs(i - (factor - 1))) * scale;
    return taps;
}

std::vector<double> LineResampler::kaiser_stage_filter(std::int64_t factor) {
    const auto taps = static_cast<std::size_t>(6 * factor + 1);
    return firwin(1.0 / static_cast<double>(factor), kaiser_window(taps, 8.0), true);
}

LineResampler::LineResampler(std::int64_t up, std::int64_t down) {
    const std::int64_t divisor = std::gcd(up, down);
    up_ = up / divisor;
    down_ = down / divisor;
    const std::int64_t first = first_stage_factor(up_, down_);
    if (first == 1) {
        stages_.push_back(std::make_unique<StreamingResampler>(up_, down_));
        return;
    }
    const std::int64_t triangle = triangle_factor(first, down_);
    if (triangle > 1) stages_.push_back(std::make_unique<StreamingResampler>(1, triangle, triangle_filter(triangle)));
    // Continuing with 1:10000, the stages decimate by 25, 25 and 16.
    const std::int64_t kaiser = first / triangle;
    stages_.push_back(std::make_unique<StreamingResampler>(1, kaiser, kaiser_stage_filter(kaiser)));
    stages_.push_back(std::make_unique<StreamingResampler>(1, down_ / first));
}

LineResampler::~LineResampler() = default;

void LineResampler::start(std::size_t input_length) {
    for (auto& stage : stages_) {
        stage->start(input_length);
        input_length = stage->output_length(input_length);
    }
}

void LineResampler::push(std::span<const std::complex<double>> samples) {
    for (std::size_t i = 0; i < stages_.size(); ++i) {
        stages_[i]->push(samples);
        if (i + 1 == stages_.size()) break;
        // Two buffers take turns: `samples` still views the one filled by the stage before while
        // this stage's output goes into the other.
        std::vector<std::complex<double>>& passed = between_[i % 2];
        passed.clear();
        stages_[i]->take_output(passed);
        samples = passed;
    }
}

std::span<const std::complex<double>> LineResampler::output() const { return stages_.back()->output(); }

bool LineResampler::complete() const {
    for (const auto& stage : stages_)
        if (!stage->complete()) return false;
    return true;
}

}  // namespace brellix::carrierview
