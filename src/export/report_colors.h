#pragma once
// The colours of the analysis report's data area: a 512-entry table, indexed by
// the integer part of a display value, that gives a channel's centre pixel, the
// pair beside it and the pair beyond those. Weak carriers are one pixel wide,
// strong ones five; ratios from the highlight level on are green, lower ones grey.

#include <array>
#include <cstdint>

#include "model/data_container.h"

namespace brellix {

// One table entry: the three levels (centre, inner pair, outer pair) and whether
// they are drawn green (0, level, 0) or grey (level, level, level).
struct ReportPixelColor {
    std::array<std::uint8_t, 3> levels{};
    bool green = false;

    bool operator==(const ReportPixelColor&) const = default;
};

inline constexpr int kDisplayValues = 512;
using ReportColorTable = std::array<ReportPixelColor, kDisplayValues>;

// The three dB values of an analysis' contrast; a missing one is a fault of the
// data file.
struct ReportContrast {
    double db_min = 0.0;
    double db_hil = 0.0;
    double db_max = 0.0;
};
ReportContrast report_contrast(const ContrastInfo& contrast);

// Display value from which a pixel is green: 512 (not 511) times the highlight's
// place in the contrast range, kept as a real. A range of zero width makes every
// ratio above it full scale; the highlight then counts as reached when it is not
// above the range.
double highlight_threshold(const ReportContrast& contrast);

ReportPixelColor report_pixel_color(double threshold, int value);
ReportColorTable report_color_table(double threshold);

// Display value 0 to 511 of one channel: the signal-to-noise ratio placed in the
// contrast range, clipped. The arithmetic keeps the order in which the report has
// always computed it, so that truncation at the table lookup lands on the same
// entry.
class DisplayValueScale {
public:
    explicit DisplayValueScale(const ReportContrast& contrast);
    double operator()(double signal_db, double noise_db) const;

private:
    double db_min_ = 0.0;
    double scale_ = 0.0;
    bool degenerate_ = false;
};

}  // namespace brellix
