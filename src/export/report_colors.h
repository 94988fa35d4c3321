#pragma once
// The colours of the analysis report's data area: the overview's 512-entry table
// (view/overview_colors.h), indexed by the integer part of a display value that
// the report computes in its own order.


#include "model/data_container.h"
#include "view/overview_colors.h"

namespace brellix {

// The three dB values of an analysis' contrast; a missing one is a fault of the
// data file.
struct ReportContrast {
    double db_min = 0.0;
    double db_hil = 0.0;
    double db_max = 0.0;
};
ReportContrast report_contrast(const ContrastInfo& contrast);

// The colour table of a report: the overview's colours and highlight rule.
ColorTable report_color_table(const ReportContrast& contrast);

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
