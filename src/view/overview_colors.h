#pragma once
// The colours of a channel in the overview images and in the report images
// alike: every channel's signal-to-noise ratio is scaled by the analysis
// contrast to a value 0..511 (each image keeps its own arithmetic for that), and
// the value picks one of 512 colour entries (centre pixel, the pixels at +-1,
// the pixels at +-2). A channel lights its centre first and widens as it gets
// stronger; from the highlight level on it is green instead of grey.

#include <array>

#include "raster/image.h"

namespace brellix {

// Scales a signal-to-noise ratio (dB) to 0..511 by db_min and db_max; the value
// keeps its fraction. Ratios at or below db_min (and NaN) give 0, ratios at or
// above db_max give 511.
struct ValueScale {
    double db_min = 0.0;
    double db_max = 1.0;

    // Inline: it runs for every channel of every row of every level.
    double operator()(double snr) const {
        const double value = (snr - db_min) * 511.0 / (db_max - db_min);
        if (!(value > 0.0)) return 0.0;  // also NaN (equal limits, a missing level)
        return value < 511.0 ? value : 511.0;
    }
};

struct ColorEntry {
    Color centre;
    Color near;  // the pixels at +-1 from the centre
    Color far;   // the pixels at +-2
};

using ColorTable = std::array<ColorEntry, 512>;

// 512 (not 511) times the highlight's place in the contrast range, kept as a
// real: values below it are grey, from it on green. A highlight at the lower
// limit makes every value green (0), one at the upper limit every value grey
// (512). A range of zero width counts the highlight as reached when it is not
// above the range (0: all green), else as never reached (+infinity: all grey).
double highlight_threshold(double db_min, double db_hil, double db_max);

// The entry for a whole value 0..511.
ColorEntry get_pixel_color(double threshold, int value);
ColorTable make_color_table(double threshold);

// Hidden channels: the entry of a sixth of the value, shown as one amber column
// (red = the entry's green level, green = that / 1.5); the pixels at +-2 stay black.
inline Color hidden_color(Color entry_color) {
    return {entry_color.g, static_cast<std::uint8_t>(entry_color.g / 1.5), 0};
}

}  // namespace brellix
