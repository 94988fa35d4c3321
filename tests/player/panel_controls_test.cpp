/*
 * Checks the value holder behind the controls, which calls its handler only when a set changes the
 * value, and the mapping between slider steps and values.
 */
#include "player/panel_controls.h"

#include <gtest/gtest.h>

namespace brellix::player {
namespace {

TEST(PanelControls, HandlerRunsOnChangeOnlyAndNotWhenQuiet) {
    WatchedValue<double> value(1.0);
    std::vector<double> heard;
    value.set(2.0);  // not bound yet
    value.bind([&](double v) { heard.push_back(v); });
    value.set(2.0);
    value.set(3.0);
    value.set_quiet(4.0);
    // The quiet set has already stored 4.0, so this is no change and the handler stays silent.
    value.set(4.0);
    EXPECT_EQ(heard, (std::vector<double>{3.0}));
}

TEST(PanelControls, SliderStepsMapBothWays) {
    SliderControl volume;
    volume.steps = 30;
    EXPECT_EQ(slider_value_at(volume, 15), 0.5);
    EXPECT_EQ(slider_value_at(volume, 30), 1.0);
    volume.value.set_quiet(0.52);
    // 0.52 × 30 = 15.6 goes to the nearest step.
    EXPECT_EQ(slider_position(volume), 16);
    SliderControl balance;
    balance.minimum = -2.0;
    balance.maximum = 2.0;
    balance.steps = 100;
    EXPECT_DOUBLE_EQ(slider_value_at(balance, 1), -1.96);
    EXPECT_EQ(slider_value_at(balance, 50), 0.0);
    balance.value.set_quiet(9.0);  // beyond the range: shown at the end
    EXPECT_EQ(slider_position(balance), 100);
    balance.minimum = balance.maximum = 0.0;
    // An empty range would divide by zero; the slider is shown in the middle instead.
    EXPECT_EQ(slider_position(balance), 50);
}

}  // namespace
}  // namespace brellix::player
