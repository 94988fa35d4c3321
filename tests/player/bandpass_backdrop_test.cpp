/*
 * Checks the geometry of the backdrop's grid and the scale labels as plain numbers, without
 * drawing anything. The calls share one scale, 46.875 Hz per pixel at zoom 1, with the carrier in
 * the middle of the width.
 */
#include "player/bandpass_backdrop.h"

#include <gtest/gtest.h>

namespace brellix::player {
namespace {

std::vector<std::string> texts(const std::vector<ScaleLabel>& labels) {
    std::vector<std::string> out;
    for (const auto& l : labels) out.push_back(l.text);
    return out;
}

TEST(BandpassBackdrop, GridLevelLinesAndBaselineAtTheReferenceSize) {
    const BandpassBackdrop b = bandpass_backdrop(350, 140, 105, 46.875, 15);
    // Grid lines stand 1000 / 46.875 = 21.33 px apart. Eight fit into the 175 px half width
    // (170.67), while a ninth at 192 would not. Each pair is stored left line first.
    ASSERT_EQ(b.grid_x.size(), 16u);  // 8 pairs, the last 170.67 from the centre
    EXPECT_NEAR(b.grid_x[14], 175 - 170.6667, 1e-3);
    EXPECT_NEAR(b.grid_x[15], 175 + 170.6667, 1e-3);
    // Seven equal steps of 110 / 7 = 15.71 px lead from the baseline at 15 to 125; the baseline
    // itself is not in the list.
    const double levels[] = {30.71, 46.43, 62.14, 77.86, 93.57, 109.29, 125};
    ASSERT_EQ(b.level_y.size(), 7u);
    for (std::size_t i = 0; i < 7; ++i) EXPECT_NEAR(b.level_y[i], levels[i], 0.01);
    EXPECT_EQ(b.baseline_y, 15);
    EXPECT_EQ(b.center_x, 175);
    // Narrower than 2 kHz on the base scale: one pair all the same.
    EXPECT_EQ(bandpass_backdrop(30, 140, 105, 46.875, 15).grid_x.size(), 2u);
}

TEST(BandpassBackdrop, LabelTextsFollowZoomAndDemodulatorNotTheirPlaces) {
    using T = std::vector<std::string>;
    EXPECT_EQ(texts(scale_labels(350, 46.875, "AM", 1)), (T{"-6.0", "-4.0", "-2.0", "2.0", "4.0", "6.0"}));
    EXPECT_EQ(texts(scale_labels(350, 46.875, "AM", 2)), (T{"-3.0", "-2.0", "-1.0", "1.0", "2.0", "3.0"}));
    EXPECT_EQ(texts(scale_labels(350, 46.875, "USB", 4)), (T{"-1.5", "-1.0", "-0.5", "0.5", "1.0", "1.5"}));
    // FM texts drop trailing zeros, whereas the AM and USB ones keep one decimal.
    EXPECT_EQ(texts(scale_labels(350, 46.875, "FM", 1)), (T{"-75", "-50", "-25", "25", "50", "75"}));
    EXPECT_EQ(texts(scale_labels(350, 46.875, "FM", 2)), (T{"-37.5", "-25", "-12.5", "12.5", "25", "37.5"}));
    EXPECT_EQ(texts(scale_labels(350, 46.875, "FM", 4)), (T{"-18.75", "-12.5", "-6.25", "6.25", "12.5", "18.75"}));
    const auto at_one = scale_labels(350, 46.875, "AM", 1);
    const auto at_four = scale_labels(350, 46.875, "FM", 4);
    for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(at_one[i].center_x, at_four[i].center_x);
    // Index 3 is the first label right of the centre: 2.0 kHz at zoom 1 gives 2000 / 46.875 =
    // 42.667 px.
    EXPECT_NEAR(at_one[3].center_x, 175 + 42.667, 1e-3);
}

}  // namespace
}  // namespace brellix::player
