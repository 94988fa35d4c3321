#include "export/report_colors.h"

#include <cmath>

#include <gtest/gtest.h>

namespace brellix {
namespace {

TEST(ReportColors, RampWidensWithTheDisplayValue) {
    struct Case {
        int value;
        std::array<std::uint8_t, 3> levels;
    };
    for (const Case& c : {Case{0, {0, 0, 0}}, Case{64, {64, 0, 0}}, Case{127, {127, 0, 0}}, Case{128, {128, 0, 0}},
                          Case{200, {200, 144, 0}}, Case{255, {255, 254, 0}}, Case{256, {255, 255, 0}},
                          Case{384, {255, 255, 128}}, Case{511, {255, 255, 255}}})
        EXPECT_EQ(report_pixel_color(1000.0, c.value).levels, c.levels) << c.value;
}

TEST(ReportColors, GreenFromTheThresholdOn) {
    EXPECT_TRUE(report_pixel_color(128.0, 128).green);
    EXPECT_FALSE(report_pixel_color(128.5, 128).green);
    EXPECT_TRUE(report_pixel_color(128.5, 129).green);

    // Contrast 6 / 12 / 36: threshold 512 * 6 / 30.
    EXPECT_DOUBLE_EQ(highlight_threshold({6, 12, 36}), 102.4);
    EXPECT_EQ(highlight_threshold({6, 6, 36}), 0.0);      // everything green
    EXPECT_EQ(highlight_threshold({6, 36, 36}), 512.0);   // everything grey
    const ReportColorTable table = report_color_table(102.4);
    EXPECT_FALSE(table[102].green);
    EXPECT_TRUE(table[103].green);
}

TEST(ReportColors, DisplayValueSpansTheContrastRange) {
    const DisplayValueScale scale({6, 12, 36});
    EXPECT_EQ(scale(-94.0, -100.0), 0.0);     // at db_min
    EXPECT_EQ(scale(-100.0, -100.0), 0.0);    // below
    EXPECT_NEAR(scale(-79.0, -100.0), 255.5, 1e-9);
    EXPECT_NEAR(scale(-64.0, -100.0), 511.0, 1e-9);
    EXPECT_EQ(scale(0.0, -100.0), 511.0);     // above db_max
    EXPECT_EQ(scale(std::nan(""), -100.0), 0.0);
}

TEST(ReportColors, EmptyContrastRangeIsAStepNotAFault) {
    const DisplayValueScale scale({10, 10, 10});
    EXPECT_EQ(scale(-95.0, -100.0), 0.0);
    EXPECT_EQ(scale(-89.0, -100.0), 511.0);
    EXPECT_EQ(highlight_threshold({10, 10, 10}), 0.0);
    EXPECT_TRUE(std::isinf(highlight_threshold({10, 12, 10})));
}

TEST(ReportColors, MissingContrastIsReported) {
    ContrastInfo contrast;
    contrast.db_min = 1;
    EXPECT_THROW(report_contrast(contrast), std::runtime_error);
}

}  // namespace
}  // namespace brellix
