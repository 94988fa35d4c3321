#include "app/zoom_levels.h"

#include <utility>

#include <gtest/gtest.h>

namespace brellix::app {
namespace {

using Factors = std::pair<int, int>;

ZoomLevels overview_levels(int zoom_factor_x = 1, int zoom_factor_y = 1) {
    ZoomLevels zoom;
    zoom.set_levels({1, 2, 3}, {1, 2, 4, 8});
    zoom.set_factors(zoom_factor_x, zoom_factor_y);
    return zoom;
}

Factors factors(const ZoomLevels& zoom) { return {zoom.zoom_factor_x(), zoom.zoom_factor_y()}; }

TEST(ZoomLevels, ZoomingInAndOutOfBothAxesRetracesItsSteps) {
    auto zoom = overview_levels();
    const Factors way_in[] = {{2, 2}, {3, 4}, {3, 8}, {3, 8}};
    for (const auto& expected : way_in) {
        zoom.zoom(1, 1);
        EXPECT_EQ(factors(zoom), expected);
    }
    const Factors way_out[] = {{3, 4}, {2, 2}, {1, 1}, {1, 1}};
    for (const auto& expected : way_out) {
        zoom.zoom(-1, -1);
        EXPECT_EQ(factors(zoom), expected);
    }
}

TEST(ZoomLevels, StepsEachAxisWithinItsList) {
    struct Case {
        Factors from;
        int x, y;
        Factors to;
    };
    const Case cases[] = {
        {{3, 2}, -1, -1, {2, 1}},  // vertical level below the horizontal: both step
        {{3, 8}, -1, -1, {3, 4}},  // vertical level above a horizontal at its end: only vertical
        {{2, 8}, -1, -1, {1, 4}},  // horizontal not at its end: both step
        {{1, 1}, 0, 1, {1, 2}},
        {{1, 8}, 1, 1, {2, 8}},    // past the end on one axis only
        {{3, 1}, 1, -1, {3, 1}},
        {{5, 1}, 1, 0, {2, 1}},    // not a level any more: back to 1 first
        {{5, 3}, 0, 0, {1, 1}},
    };
    for (const auto& c : cases) {
        auto zoom = overview_levels(c.from.first, c.from.second);
        zoom.zoom(c.x, c.y);
        EXPECT_EQ(factors(zoom), c.to) << c.from.first << "," << c.from.second << " by " << c.x << "," << c.y;
    }
}

TEST(WheelZoom, TargetAndTurnChooseTheAxes) {
    struct Case {
        WheelTarget target;
        WheelTurn turn;
        Factors to;
    };
    const Case cases[] = {
        {WheelTarget::image, WheelTurn::down, {3, 4}},
        {WheelTarget::image, WheelTurn::up, {1, 1}},
        {WheelTarget::time_scale, WheelTurn::down, {2, 4}},
        {WheelTarget::time_scale, WheelTurn::up, {2, 1}},
        {WheelTarget::frequency_scale, WheelTurn::down, {3, 2}},
        {WheelTarget::frequency_scale, WheelTurn::up, {1, 2}},
        {WheelTarget::image, WheelTurn::other, {2, 2}},
    };
    for (const auto& c : cases) {
        auto zoom = overview_levels(2, 2);
        wheel_zoom(zoom, c.target, c.turn, {0, 0}, {0, 0});
        EXPECT_EQ(factors(zoom), c.to) << static_cast<int>(c.target) << " " << static_cast<int>(c.turn);
    }
}

TEST(WheelZoom, KeepsTheUnzoomedPointUnderThePointer) {
    struct Case {
        Factors from;
        WheelTurn turn;
        ViewPoint pointer, image, placed;
    };
    const Case cases[] = {
        // 100 px right of the left edge at 2 is 50 unzoomed px; at 3 that is 150.
        {{2, 2}, WheelTurn::down, {400, 300}, {300, 200}, {250, 100}},
        {{2, 2}, WheelTurn::up, {400, 300}, {300, 200}, {350, 250}},
        // At the largest factors nothing changes but the image snaps to a whole
        // unzoomed position: 5/3 rounds to 2, 7/8 to 1.
        {{3, 8}, WheelTurn::down, {105, 107}, {100, 100}, {99, 99}},
        // Halves go to the even neighbour: 5/2 = 2.5 gives 2, 7/2 = 3.5 gives 4.
        {{2, 2}, WheelTurn::other, {5, 7}, {0, 0}, {1, -1}},
        // Left of and below the image too.
        {{2, 2}, WheelTurn::down, {-10, -4}, {0, 0}, {5, 4}},
    };
    for (const auto& c : cases) {
        auto zoom = overview_levels(c.from.first, c.from.second);
        const auto placed = wheel_zoom(zoom, WheelTarget::image, c.turn, c.pointer, c.image);
        EXPECT_EQ(placed.x, c.placed.x) << c.pointer.x;
        EXPECT_EQ(placed.y, c.placed.y) << c.pointer.y;
    }
}

}  // namespace
}  // namespace brellix::app
