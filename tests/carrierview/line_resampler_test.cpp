#include "carrierview/line_resampler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "signal/streaming_resampler.h"

namespace brellix::carrierview {
namespace {

TEST(LineResampler, LargeDecimationsRunInStages) {
    EXPECT_EQ(LineResampler::first_stage_factor(1, 5000), 250);  // 2 MHz to 400 Hz: 250 x 20 ...
    EXPECT_EQ(LineResampler::triangle_factor(250, 5000), 25);    // ... of which 25 x 10
    EXPECT_EQ(LineResampler(1, 5000).stage_count(), 3u);
    EXPECT_EQ(LineResampler::first_stage_factor(1, 120), 6);  // 48 kHz to 400 Hz: 6 x 20, no triangle
    EXPECT_EQ(LineResampler(1, 120).stage_count(), 2u);
    EXPECT_EQ(LineResampler::first_stage_factor(1, 3), 1);
    EXPECT_EQ(LineResampler::first_stage_factor(1, 67), 1);   // a prime: no split
    EXPECT_EQ(LineResampler::first_stage_factor(8, 441), 1);  // up-sampling: one stage
    EXPECT_EQ(LineResampler(8, 441).stage_count(), 1u);
    EXPECT_EQ(LineResampler::kaiser_stage_filter(10).size(), 61u);
    EXPECT_EQ(LineResampler::triangle_filter(3), (std::vector<double>{1.0 / 9, 2.0 / 9, 3.0 / 9, 2.0 / 9, 1.0 / 9}));
}

// Output power of a tone through a resampler, taken in the middle of the output.
template <typename Resampler>
double tone_power(Resampler& resampler, double tone_hz, double rate, std::size_t n) {
    std::vector<std::complex<double>> x(n);
    for (std::size_t i = 0; i < n; ++i) x[i] = std::polar(1.0, 2.0 * std::numbers::pi * tone_hz * static_cast<double>(i) / rate);
    resampler.start(n);
    for (std::size_t at = 0; at < n; at += 32768) resampler.push(std::span(x).subspan(at, std::min<std::size_t>(32768, n - at)));
    const auto y = resampler.output();
    double power = 0.0;
    const std::size_t from = y.size() / 4, to = 3 * y.size() / 4;
    for (std::size_t k = from; k < to; ++k) power += std::norm(y[k]);
    return power / static_cast<double>(to - from);
}

TEST(LineResampler, TheLineBandMatchesOneStageAndWhatFoldsIntoItIsSuppressed) {
    // 2 MHz to 400 Hz: triangle to 80 kHz, Kaiser to 8 kHz, default design to 400 Hz.
    const double rate = 2'000'000;
    const std::size_t n = 1'000'000;
    LineResampler staged(1, 5000);
    StreamingResampler one(1, 5000);
    for (const double tone : {0.0, 37.0, -120.0, 150.0}) {
        const double a = tone_power(staged, tone, rate, n);
        const double b = tone_power(one, tone, rate, n);
        EXPECT_NEAR(10.0 * std::log10(a / b), 0.0, 0.05) << tone;
    }
    // Tones that one of the decimations would fold onto the line.
    for (const double tone : {80'000.0 - 100.0, 160'000.0 + 50.0, 8000.0 - 100.0, -16'000.0 + 30.0, 400'000.0 + 10.0})
        EXPECT_LT(10.0 * std::log10(tone_power(staged, tone, rate, n)), -78.0) << tone;
}

}  // namespace
}  // namespace brellix::carrierview
