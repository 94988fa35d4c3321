/*
 * Reads the three contrast values of an analysis, builds the report's colour table from them and
 * turns signal and noise levels into positions in that table. Table and scale take the same
 * ReportContrast, so one image needs one set of values.
 */
#include "export/report_colors.h"

#include <algorithm>
#include <stdexcept>

namespace brellix {

ReportContrast report_contrast(const ContrastInfo& contrast) {
    if (!contrast.db_min || !contrast.db_hil || !contrast.db_max)
        throw std::runtime_error("the analysis has no contrast values");
    return ReportContrast{*contrast.db_min, *contrast.db_hil, *contrast.db_max};
}

ColorTable report_color_table(const ReportContrast& contrast) {
    return make_color_table(highlight_threshold(contrast.db_min, contrast.db_hil, contrast.db_max));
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
    // With db_min 0 and db_max 65, scale_ is 1022, and a ratio of 32.5 dB gives 32.5 * 1022 / 130
    // = 255.5.
    const double shifted = (snr + 130.0) - db_min_;
    // An empty contrast range: everything above it is full scale.
    double value = degenerate_ ? (shifted > 0.0 ? 511.0 : 0.0) : shifted * scale_ / 130.0;
    if (!(value > 0.0)) value = 0.0;  // also a level that is not a number
    return std::min(value, 511.0);
}

}  // namespace brellix
