#include "export/report_colors.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace brellix {

ReportContrast report_contrast(const ContrastInfo& contrast) {
    if (!contrast.db_min || !contrast.db_hil || !contrast.db_max)
        throw std::runtime_error("the analysis has no contrast values");
    return ReportContrast{*contrast.db_min, *contrast.db_hil, *contrast.db_max};
}

double highlight_threshold(const ReportContrast& contrast) {
    if (contrast.db_max == contrast.db_min)
        return contrast.db_hil > contrast.db_min ? std::numeric_limits<double>::infinity() : 0.0;
    return 512.0 * (contrast.db_hil - contrast.db_min) / (contrast.db_max - contrast.db_min);
}

ReportPixelColor report_pixel_color(double threshold, int value) {
    const int centre = std::min(255, value);
    const int inner = value > 127 ? std::min(255, (value - 128) * 2) : 0;
    const int outer = value > 255 ? std::min(255, value - 256) : 0;
    ReportPixelColor color;
    color.levels = {static_cast<std::uint8_t>(centre), static_cast<std::uint8_t>(inner),
                    static_cast<std::uint8_t>(outer)};
    color.green = !(value < threshold);
    return color;
}

ReportColorTable report_color_table(double threshold) {
    ReportColorTable table;
    for (int value = 0; value < kDisplayValues; ++value) table[value] = report_pixel_color(threshold, value);
    return table;
}

DisplayValueScale::DisplayValueScale(const ReportContrast& contrast) {
    const double db_min = 130.0 + contrast.db_min;
    const double db_max = 130.0 + contrast.db_max;
    db_min_ = db_min;
    degenerate_ = db_max == db_min;
    if (!degenerate_) scale_ = 130.0 / (db_max - db_min) * 511.0;
}

double DisplayValueScale::operator()(double signal_db, double noise_db) const {
    const double snr = signal_db - noise_db;
    const double shifted = (snr + 130.0) - db_min_;
    // An empty contrast range: everything above it is full scale.
    double value = degenerate_ ? (shifted > 0.0 ? 511.0 : 0.0) : shifted * scale_ / 130.0;
    if (!(value > 0.0)) value = 0.0;  // also a level that is not a number
    return std::min(value, 511.0);
}

}  // namespace brellix
