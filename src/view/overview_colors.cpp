/*
 * Turns contrast limits into a highlight threshold and expands that into a 512-entry table, so
 * drawing a channel needs only a lookup.
 */
#include "view/overview_colors.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace brellix {

double highlight_threshold(double db_min, double db_hil, double db_max) {
    if (db_max == db_min) return db_hil > db_min ? std::numeric_limits<double>::infinity() : 0.0;
    const double threshold = 512.0 * (db_hil - db_min) / (db_max - db_min);
    // Comparisons with NaN are false, so a NaN threshold would turn all values green; infinity
    // keeps them grey.
    return std::isnan(threshold) ? std::numeric_limits<double>::infinity() : threshold;
}

ColorEntry get_pixel_color(double threshold, int value) {
    // The three levels start one after another: value 200 gives 200, 144 and 0, value 300 gives
    // 255, 255 and 44.
    const auto b0 = static_cast<std::uint8_t>(std::min(255, value));
    const auto b1 = static_cast<std::uint8_t>(value > 127 ? std::min(255, (value - 128) * 2) : 0);
    const auto b2 = static_cast<std::uint8_t>(value > 255 ? std::min(255, value - 256) : 0);
    if (value < threshold) return {{b0, b0, b0}, {b1, b1, b1}, {b2, b2, b2}};
    return {{0, b0, 0}, {0, b1, 0}, {0, b2, 0}};
}

ColorTable make_color_table(double threshold) {
    ColorTable table;
    for (int v = 0; v < 512; ++v) table[static_cast<std::size_t>(v)] = get_pixel_color(threshold, v);
    return table;
}

}  // namespace brellix
