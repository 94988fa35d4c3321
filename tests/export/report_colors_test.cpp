/*
 * Pins how signal and noise levels become colours in a report. The difference of the two levels is
 * scaled to 0..511 over the contrast range, and a colour table has an entry for such a value. The
 * report's table is compared with the one made for the overview, so the two cannot drift apart
 * unnoticed.
 */
#include "export/report_colors.h"

#include <cmath>

#include <gtest/gtest.h>

namespace brellix {
namespace {

TEST(ReportColors, DisplayValueSpansTheContrastRange) {
    const DisplayValueScale scale({6, 12, 36});
    EXPECT_EQ(scale(-94.0, -100.0), 0.0);     // at db_min
    EXPECT_EQ(scale(-100.0, -100.0), 0.0);    // below
    // 21 dB above the noise is 15 dB into a range of 30 dB: 15 / 30 * 511 = 255.5.
    EXPECT_NEAR(scale(-79.0, -100.0), 255.5, 1e-9);
    EXPECT_NEAR(scale(-64.0, -100.0), 511.0, 1e-9);
    EXPECT_EQ(scale(0.0, -100.0), 511.0);     // above db_max
    // Comparisons with NaN are false, so limiting by comparison alone could let it through.
    EXPECT_EQ(scale(std::nan(""), -100.0), 0.0);
}

TEST(ReportColors, EmptyContrastRangeIsAStepNotAFault) {
    // Both ends of the range are 10 dB, so scaling by its width would divide by zero.
    const DisplayValueScale scale({10, 10, 10});
    EXPECT_EQ(scale(-95.0, -100.0), 0.0);
    EXPECT_EQ(scale(-89.0, -100.0), 511.0);
    // Every level above the range is green.
    const ColorTable table = report_color_table({10, 10, 10});
    EXPECT_EQ(table[511].centre, (Color{0, 255, 0}));
}

TEST(ReportColors, TheReportsTableIsTheOverviewsForTheSameContrast) {
    const ColorTable report = report_color_table({6, 12, 36});
    const ColorTable overview = make_color_table(highlight_threshold(6, 12, 36));
    for (std::size_t v = 0; v < report.size(); ++v) {
        EXPECT_EQ(report[v].centre, overview[v].centre) << v;
        EXPECT_EQ(report[v].far, overview[v].far) << v;
    }
    // Contrast 6 / 12 / 36: the threshold is 512 * 6 / 30 = 102.4.
    EXPECT_EQ(report[102].centre, (Color{102, 102, 102}));
    EXPECT_EQ(report[103].centre, (Color{0, 103, 0}));
}

TEST(ReportColors, MissingContrastIsReported) {
    ContrastInfo contrast;
    contrast.db_min = 1;
    EXPECT_THROW(report_contrast(contrast), std::runtime_error);
}

}  // namespace
}  // namespace brellix
