#include "export/report_layout.h"

#include <gtest/gtest.h>

namespace brellix {
namespace {

TEST(ReportLayout, PageSizes) {
    struct Case {
        std::size_t channels, rows, gaps;
        int averages_width;
        int width, height;
    };
    // The report example: 100 channels, 500 rows, 2 gaps, three columns.
    for (const Case& c : {Case{100, 500, 2, 34, 874, 596}, Case{100, 500, 0, 12, 852, 580},
                          Case{100, 500, 0, 0, 840, 580}, Case{30, 10, 0, 0, 350, 90}, Case{30, 10, 0, 12, 362, 90}}) {
        const PageGeometry page = page_geometry(c.channels, c.rows, c.gaps, c.averages_width);
        EXPECT_EQ(page.image_width, c.width);
        EXPECT_EQ(page.image_height, c.height);
    }
    const PageGeometry example = page_geometry(100, 500, 2, 34);
    EXPECT_EQ(example.analysis_width, 700);
    EXPECT_EQ(example.analysis_height, 516);
    EXPECT_EQ(example.averages_x(), 840);
    EXPECT_EQ(example.footer_top(), 576);
}

TEST(ReportLayout, TitleIsCentredButKeepsClearOfTheAnalysisLine) {
    EXPECT_EQ(title_offset_x(420, 100, 150), 195.0);
    EXPECT_EQ(title_offset_x(420, 100, 200), 220.0);
    EXPECT_EQ(title_offset_x(420, 101, 10), 194.5);
    EXPECT_EQ(report_title("Night 12", "2024-05-02"), "Night 12 - 2024-05-02");
    EXPECT_EQ(report_title("", "2024-05-02"), "2024-05-02");
}

TEST(ReportLayout, LegendTicksEverySixDb) {
    EXPECT_EQ(contrast_legend_ticks(6, 36), (std::vector<int>{40, 80, 120, 160}));
    EXPECT_EQ(contrast_legend_ticks(5, 35).front(), 7);    // first tick at 6 dB
    EXPECT_EQ(contrast_legend_ticks(-4, 26).front(), 27);  // first tick at 0 dB
    // Noise from -120 to -80 dB: ticks at -118, -112, ... as first reached.
    const std::vector<int> noise = noise_legend_ticks(-120.0, -80.0);
    ASSERT_FALSE(noise.empty());
    EXPECT_EQ(noise.front(), 13);  // -120 + 40/256*13 = -117.97
    EXPECT_EQ(noise.size(), 7u);
    // A range starting on a tick level gets its first tick 6 dB higher.
    EXPECT_EQ(noise_legend_ticks(-106.0, -90.0).front(), 96);
    EXPECT_LE(noise_legend_ticks(-100.0, -94.0).size(), 1u);
}

}  // namespace
}  // namespace brellix
