/*
 * Turns a zoom request into a move along two lists of factors. zoom() first repairs a factor its
 * list lacks, then steps each axis by list index, so the factors need not be evenly spaced.
 * wheel_zoom() steps the caller's object in place, while neighbour_pairs() tries its steps on
 * copies.
 */
#include "app/zoom_levels.h"

#include <algorithm>
#include <cmath>

namespace brellix::app {
namespace {

// A factor that is not in the list gives levels.size(), which is no valid index, so zoom() resets
// missing factors before it gets here.
std::ptrdiff_t level_index(const std::vector<int>& levels, int factor) {
    return std::find(levels.begin(), levels.end(), factor) - levels.begin();
}

bool is_level(const std::vector<int>& levels, int factor) {
    return std::find(levels.begin(), levels.end(), factor) != levels.end();
}

void step(const std::vector<int>& levels, int& factor, int by) {
    if (by == 0) return;
    const auto index = level_index(levels, factor) + by;
    if (index >= 0 && index < static_cast<std::ptrdiff_t>(levels.size())) factor = levels[static_cast<std::size_t>(index)];
}

}  // namespace

void ZoomLevels::set_levels(std::vector<int> levels_x, std::vector<int> levels_y) {
    levels_x_ = std::move(levels_x);
    levels_y_ = std::move(levels_y);
}

void ZoomLevels::set_factors(int zoom_factor_x, int zoom_factor_y) {
    zoom_factor_x_ = zoom_factor_x;
    zoom_factor_y_ = zoom_factor_y;
}

void ZoomLevels::zoom(int x, int y) {
    if (!is_level(levels_x_, zoom_factor_x_)) zoom_factor_x_ = 1;
    if (!is_level(levels_y_, zoom_factor_y_)) zoom_factor_y_ = 1;
    // With horizontal levels 1, 2, 4 and vertical levels 1, 2, 4, 8, the pair (4, 8) goes to (4,
    // 4), as index 3 is above index 2; the next step out gives (2, 2).
    if (x < 0 && y < 0) {
        const auto x_index = level_index(levels_x_, zoom_factor_x_);
        const auto y_index = level_index(levels_y_, zoom_factor_y_);
        if (x_index == static_cast<std::ptrdiff_t>(levels_x_.size()) - 1 && y_index > x_index) x = 0;
    }
    step(levels_x_, zoom_factor_x_, x);
    step(levels_y_, zoom_factor_y_, y);
}

std::vector<std::pair<int, int>> neighbour_pairs(const ZoomLevels& zoom) {
    const std::pair<int, int> shown{zoom.zoom_factor_x(), zoom.zoom_factor_y()};
    std::vector<std::pair<int, int>> pairs;
    for (const auto& [x, y] : {std::pair{1, 1}, std::pair{-1, -1}, std::pair{1, 0}, std::pair{-1, 0}, std::pair{0, 1},
                               std::pair{0, -1}}) {
        ZoomLevels next = zoom;
        next.zoom(x, y);
        const std::pair<int, int> pair{next.zoom_factor_x(), next.zoom_factor_y()};
        // At the end of a list different steps can land on the same pair, or on the one shown.
        if (pair != shown && std::find(pairs.begin(), pairs.end(), pair) == pairs.end()) pairs.push_back(pair);
    }
    return pairs;
}

ViewPoint wheel_zoom(ZoomLevels& zoom, WheelTarget target, WheelTurn turn, ViewPoint pointer, ViewPoint image) {
    // Whole unzoomed pixels, halves to the even neighbour (the default rounding mode).
    const double unzoomed_x = std::nearbyint((pointer.x - image.x) / zoom.zoom_factor_x());
    const double unzoomed_y = std::nearbyint((pointer.y - image.y) / zoom.zoom_factor_y());

    if (turn != WheelTurn::other) {
        const int by = turn == WheelTurn::down ? 1 : -1;
        switch (target) {
        case WheelTarget::image: zoom.zoom(by, by); break;
        case WheelTarget::time_scale: zoom.zoom(0, by); break;
        case WheelTarget::frequency_scale: zoom.zoom(by, 0); break;
        }
    }
    // The position was taken with the old factors and the corner uses the new ones: pointer 130,
    // corner 30 and factor 2 give position 50; at factor 4 the corner becomes 130 - 200 = -70.
    return {pointer.x - unzoomed_x * zoom.zoom_factor_x(), pointer.y - unzoomed_y * zoom.zoom_factor_y()};
}

}  // namespace brellix::app
