#include "player/spectrum_trace.h"

#include <gtest/gtest.h>

#include <cmath>

namespace brellix::player {
namespace {

// The reference editor at one pixel per dp: 350 × 140, border 15, so 110 px
// span the 96 dB above the floor.
const SpectrumTrace::Area kArea{350, 140, 15, 1};
constexpr double kPxPerDb = 110.0 / 96.0;

TEST(SpectrumTrace, FirstSpectrumUnsmoothedWithItsLowestValueOnTheBaseline) {
    SpectrumTrace trace;
    std::vector<double> levels(350, -90.0);
    levels[175] = -30.0;
    trace.take(levels, kArea);
    ASSERT_EQ(trace.points().size(), 350u);
    EXPECT_DOUBLE_EQ(trace.points()[0].y, 15.0);
    EXPECT_DOUBLE_EQ(trace.points()[175].y, 15.0 + 60 * kPxPerDb);
    EXPECT_DOUBLE_EQ(trace.points()[175].x, 175.0);
    // A steady spectrum stays put, its lowest point on the baseline.
    for (int i = 0; i < 50; ++i) trace.take(levels, kArea);
    EXPECT_NEAR(trace.points()[0].y, 15.0, 1e-9);
    EXPECT_NEAR(trace.points()[175].y, 15.0 + 60 * kPxPerDb, 1e-9);
}

TEST(SpectrumTrace, PeaksRiseAtOnceAndFallByOneFourteenth) {
    SpectrumTrace trace;
    std::vector<double> steady(350, -80.0);
    trace.take(steady, kArea);
    auto peak = steady;
    peak[100] = -50.0;
    trace.take(peak, kArea);
    EXPECT_DOUBLE_EQ(trace.smoothed()[100], -50.0);
    trace.take(steady, kArea);
    EXPECT_DOUBLE_EQ(trace.smoothed()[100], -80.0 + 30.0 * 13 / 14);
    // All levels 10 dB up: the trace jumps, the floor follows slowly.
    std::vector<double> louder(350, -70.0);
    trace.take(louder, kArea);
    EXPECT_DOUBLE_EQ(trace.smoothed()[0], -70.0);
    EXPECT_NEAR(trace.floor_db(), -80.0 + 10.0 / 14, 1e-9);
    // Another length starts afresh.
    trace.take(std::vector<double>(200, -60.0), kArea);
    EXPECT_DOUBLE_EQ(trace.floor_db(), -60.0);
    EXPECT_EQ(trace.points().size(), 200u);
    EXPECT_DOUBLE_EQ(trace.points()[0].x, 75.0);  // centred with margins
}

TEST(SpectrumTrace, ZoomSpreadsTheMiddleValuesAndLevelsAreNotClipped) {
    SpectrumTrace trace;
    std::vector<double> levels(700);
    for (std::size_t i = 0; i < levels.size(); ++i) levels[i] = -100.0 + static_cast<double>(i) * 0.01;
    trace.take(levels, {700, 280, 30, 2});
    ASSERT_EQ(trace.points().size(), 350u);
    EXPECT_DOUBLE_EQ(trace.points().front().x, 0.0);
    EXPECT_DOUBLE_EQ(trace.points().back().x, 698.0);
    // Values 175 … 524 are drawn.
    EXPECT_DOUBLE_EQ(trace.points()[0].y, 30.0 + 1.75 * 220.0 / 96.0);
    std::vector<double> loud(350, -100.0);
    loud[10] = 0.0;
    SpectrumTrace high;
    high.take(loud, kArea);
    EXPECT_GT(high.points()[10].y, 125.0);  // above the top line at 140 - 15
}

TEST(SpectrumTrace, HintsShowAtOnceAndFadeOver27Spectra) {
    SpectrumTrace trace;
    const std::vector<double> levels(10, -90.0);
    trace.set_show_hints(true);
    trace.take(levels, kArea);
    EXPECT_EQ(trace.hint_opacity(), 1.0);
    trace.set_show_hints(false);
    for (int i = 1; i <= 26; ++i) {
        trace.take(levels, kArea);
        EXPECT_NEAR(trace.hint_opacity(), std::pow(1.2, -i), 1e-12) << i;
    }
    trace.take(levels, kArea);
    EXPECT_EQ(trace.hint_opacity(), 0.0);
}

}  // namespace
}  // namespace brellix::player
