#include "app/overview_table.h"

#include <gtest/gtest.h>

namespace brellix::app {
namespace {

SharedImage image(int width, int height) { return std::make_shared<const Image>(width, height); }

TEST(OverviewTable, StretchesTheLevelsX1ImageForPairsWithoutAnImageOfTheirOwn) {
    const SharedImage x1 = image(70, 40);
    const SharedImage own = image(140, 40);
    OverviewTable table({{{1, 4}, x1}, {{2, 4}, own}}, {1, 2, 3}, {1, 4});
    EXPECT_EQ(table.at(1, 4), (OverviewSource{x1, 1}));
    EXPECT_EQ(table.at(2, 4), (OverviewSource{own, 1}));
    const auto stretched = table.at(3, 4);
    ASSERT_TRUE(stretched);
    EXPECT_EQ(*stretched, (OverviewSource{x1, 3}));
    EXPECT_EQ(stretched->width(), 210);
    EXPECT_EQ(stretched->height(), 40);
    // Level 1 has not arrived yet.
    EXPECT_FALSE(table.at(1, 1));
    EXPECT_FALSE(table.complete());
    const SharedImage late = image(70, 10);
    table.add({{{1, 1}, late}, {{1, 4}, image(1, 1)}});
    EXPECT_EQ(table.at(3, 1), (OverviewSource{late, 3}));
    EXPECT_EQ(table.at(1, 4), (OverviewSource{x1, 1}));  // what was held stays
    EXPECT_TRUE(table.complete());
}

TEST(OverviewTable, LoadTakesTheFirstLevelWithHalfTheMinimumHeightInLines) {
    // Lines per level of an analysis of `rows` rows at level 8.
    const auto hires = [](int rows) { return [rows](int level) { return rows * level / 8; }; };
    const auto lowres = [](int rows) { return [rows](int level) { return rows * level; }; };
    EXPECT_EQ(zoom_factor_y_after_load({1, 2, 3}, lowres(100)), 3);
    EXPECT_EQ(zoom_factor_y_after_load({1, 2, 3}, lowres(200)), 2);
    EXPECT_EQ(zoom_factor_y_after_load({1, 2, 3}, lowres(400)), 1);
    EXPECT_EQ(zoom_factor_y_after_load({1, 2, 4, 8}, hires(2000)), 2);  // 500 lines
    EXPECT_EQ(zoom_factor_y_after_load({1, 2, 4, 8, 16}, hires(300)), 16);  // none below reaches 364
    EXPECT_EQ(zoom_factor_y_after_load({1, 2, 4, 8}, hires(10)), 8);  // none reaches it: the last
}

TEST(ImagePlacement, HomeAndClampPositions) {
    const PixelSize view{800, 600};
    // Overview: top-left corner at the view's top-left.
    EXPECT_EQ(home_position(OverviewMode::CHANNELS_ALL, view, {3000, 2000}), (ImagePosition{0, -1400}));
    // Carrier view: centred across, truncated toward zero both ways.
    EXPECT_EQ(home_position(OverviewMode::CHANNELS_ONE, view, {1001, 100}), (ImagePosition{-100, 500}));
    EXPECT_EQ(home_position(OverviewMode::CHANNELS_ONE, view, {301, 100}), (ImagePosition{249, 500}));

    const struct {
        ImagePosition from;
        PixelSize image;
        ImagePosition to;
    } cases[] = {
        {{0, -1400}, {3000, 2000}, {0, -1400}},      // inside the limits
        {{5000, 0}, {3000, 2000}, {700, 0}},         // far right: left edge 100 left of the view's right edge
        {{-9000, 0}, {3000, 2000}, {-2900, 0}},      // far left: 100 pixels still seen
        {{0, 4000}, {3000, 2000}, {0, 500}},         // far up: bottom edge 100 below the top
        {{0, -9000}, {3000, 2000}, {0, -1900}},      // far down
        {{-50, -50}, {150, 150}, {-50, -50}},
        {{-60, 0}, {150, 150}, {-50, 0}},
    };
    for (const auto& c : cases) EXPECT_EQ(clamp_image_position(c.from, view, c.image), c.to) << c.from.x << "," << c.from.y;
    // A view under 200 pixels with a small image: the far limit wins.
    EXPECT_EQ(clamp_image_position({-200, 0}, {150, 150}, {20, 20}), (ImagePosition{50, 50}));
}

}  // namespace
}  // namespace brellix::app
