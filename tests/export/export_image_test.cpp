// The analysis report image: page size, the data area's carriers, gap bands and
// hour lines, the frame, the average columns and the legend, against a golden
// drawn with fixed-metric fonts.

#include "export/export_image.h"

#include <gtest/gtest.h>

#include "export_fixtures.h"

namespace brellix {
namespace {

using test::AnalysisSpec;

constexpr Color kGap{60, 60, 60};
constexpr Color kHourLine{100, 100, 255};
constexpr Color kGreen{0, 255, 0};

Image draw_report(const AnalysisInfo10K& analysis, const nlohmann::ordered_json& averages,
                  const std::string& title = "Night 12", const std::string& qth = "Home") {
    const ExportTools tools = test::fake_tools();
    return export_image::_create_image(analysis, averages, "/data/recordings", "analysis_10k", title, qth,
                                       *tools.frequency_strip("analysis_10k"), tools);
}

// 30 channels, 40 rows from 22:50 (the hour changes at row 10), recording blocks
// starting at rows 0 and 25, channel 3 (560 kHz) hidden, all three averages.
AnalysisSpec golden_spec() {
    AnalysisSpec spec;
    spec.channels = 30;
    spec.block_starts = {0, 25};
    spec.hidden_khz = {560};
    return spec;
}

TEST(ReportImage, ExamplePageOf874By596) {
    AnalysisSpec spec;
    spec.channels = 100;
    spec.rows = 500;
    spec.block_starts = {100, 300};
    const Image image = draw_report(test::make_analysis(spec), test::make_averages(500, test::kAllAverageKeys));
    EXPECT_EQ(image.width(), 874);
    EXPECT_EQ(image.height(), 596);
}

TEST(ReportImage, GoldenPage) {
    const Image image = draw_report(test::make_analysis(golden_spec()), test::make_averages(40, test::kAllAverageKeys));
    ASSERT_EQ(image.width(), 30 * 7 + 140 + 34);
    ASSERT_EQ(image.height(), 40 + 16 + 80);
    test::expect_matches_golden(image, "report_golden.png");
}

TEST(ReportImage, DataAreaCarriersGapsAndHourLines) {
    const Image image = draw_report(test::make_analysis(golden_spec()), test::make_averages(40, test::kAllAverageKeys));
    const int aw = 210;
    // Data-area row of source row i: one gap band before row 0, another before row 25.
    auto row_y = [](int i) { return 40 + 8 + i + (i >= 25 ? 8 : 0); };
    // Gap bands are grey across the whole area, cell edges included.
    for (int y : {40, 47, row_y(24) + 1, row_y(24) + 8})
        for (int x : {70, 73, 70 + aw - 1}) EXPECT_EQ(image.pixel(x, y), kGap) << x << "," << y;
    // The hour changes at row 10: blue in the cell edges, carriers over it.
    EXPECT_EQ(image.pixel(70, row_y(10)), kHourLine);
    EXPECT_EQ(image.pixel(76, row_y(10)), kHourLine);
    EXPECT_EQ(image.pixel(77, row_y(10)), kHourLine);
    EXPECT_EQ(image.pixel(76, row_y(9)), colors::black);

    // Channel 9 of row 9 has a ratio of 36 dB = db_max: a five-pixel green bar. The
    // display value comes out as 510.99999 in the report's order of arithmetic, so
    // the outer pair is 254.
    for (int dx = -1; dx <= 1; ++dx) EXPECT_EQ(image.pixel(70 + 63 + 3 + dx, row_y(9)), kGreen) << dx;
    EXPECT_EQ(image.pixel(70 + 63 + 1, row_y(9)), (Color{0, 254, 0}));
    EXPECT_EQ(image.pixel(70 + 63 + 5, row_y(9)), (Color{0, 254, 0}));
    // Row 0: channel 0 (0 dB) and channel 2 (6 dB = db_min) are black; channel 4
    // (12 dB = db_hil) gives 102.2, just below the threshold 102.4: one grey pixel.
    EXPECT_EQ(image.pixel(73, row_y(0)), colors::black);
    EXPECT_EQ(image.pixel(70 + 2 * 7 + 3, row_y(0)), colors::black);
    EXPECT_EQ(image.pixel(70 + 4 * 7 + 3, row_y(0)), (Color{102, 102, 102}));
    EXPECT_EQ(image.pixel(70 + 4 * 7 + 2, row_y(0)), colors::black);
    // Channel 5 of row 0 (15 dB): 153.3, green with an inner pair of 50.
    EXPECT_EQ(image.pixel(70 + 5 * 7 + 3, row_y(0)), (Color{0, 153, 0}));
    EXPECT_EQ(image.pixel(70 + 5 * 7 + 4, row_y(0)), (Color{0, 50, 0}));
    EXPECT_EQ(image.pixel(70 + 5 * 7 + 5, row_y(0)), colors::black);

    // Hidden channel 3 at full scale (row 30, 39 dB): one amber pixel between black.
    EXPECT_EQ(image.pixel(70 + 21 + 3, row_y(30)), (Color{85, 56, 0}));
    EXPECT_EQ(image.pixel(70 + 21 + 2, row_y(30)), (Color{0, 0, 0}));
    EXPECT_EQ(image.pixel(70 + 21 + 1, row_y(30)), (Color{0, 0, 0}));
}

TEST(ReportImage, FrameAroundTheDataArea) {
    const Image image = draw_report(test::make_analysis(golden_spec()), test::make_averages(40, test::kAllAverageKeys));
    const int w = image.width();
    const int ah = 56;
    // Strips pasted at their places, over the right corner boxes' first 70 columns.
    EXPECT_EQ(image.pixel(70, 20), test::kTopStripMark);
    EXPECT_EQ(image.pixel(70, 40 + ah), test::kBottomStripMark);
    EXPECT_EQ(image.pixel(70 + 210 + 70, 25), kGap);  // corner box beyond the strip
    // The time strips carry one date per data-area row; gap rows repeat the date
    // before the gap (the leading band takes the first row's date).
    auto minute_mark = [&](int y) { return image.pixel(0, y).r; };
    EXPECT_EQ(minute_mark(40), 50 * 4);
    EXPECT_EQ(minute_mark(48), 50 * 4);
    EXPECT_EQ(minute_mark(48 + 24), 14 * 4);       // row 24 at 23:14
    EXPECT_EQ(minute_mark(48 + 25), 14 * 4);       // the gap repeats it
    EXPECT_EQ(minute_mark(48 + 25 + 8), 15 * 4);   // row 25 at 23:15
    EXPECT_EQ(image.pixel(70 + 210, 48 + 24).r, 14 * 4);
    // Header: title "Night 12 - 2024-05-01" centred on 35 + aw/2 (21 chars, 126 px):
    // (210 - 70 - 126) / 2 + 70 = 77, but 20 columns right of the analysis line
    // "ANALYSIS_10K: /data/recordings" (30 chars, 180 px).
    EXPECT_EQ(image.pixel(199, 1), kFrameBandColor);
    EXPECT_EQ(image.pixel(200, 1), colors::white);
    // "QTH: Home" ends 2 columns from the right edge (its last box ends 1 further in).
    EXPECT_EQ(image.pixel(w - 4, 1), colors::white);
    EXPECT_EQ(image.pixel(w - 3, 1), kFrameBandColor);
    // Dates in the left corner boxes; footer over the last 20 rows.
    EXPECT_EQ(image.pixel(2, 20), colors::white);
    EXPECT_EQ(image.pixel(2, 48 + ah), colors::white);
    EXPECT_EQ(image.pixel(0, image.height() - 1), kFrameBandColor);
    EXPECT_EQ(image.pixel(w - 4, 60 + ah + 2), colors::white);  // "Brellix rev. 1492"
}

TEST(ReportImage, AverageColumnsWithTheirGapLines) {
    const Image image = draw_report(test::make_analysis(golden_spec()), test::make_averages(40, test::kAllAverageKeys));
    const int start = 210 + 140;
    auto row_y = [](int i) { return 40 + 8 + i + (i >= 25 ? 8 : 0); };
    // "U" rises by 1 dB a row: the last row is (0, 255, 0), the lower 70 % black.
    EXPECT_EQ(image.pixel(start + 1, row_y(39)), kGreen);
    EXPECT_EQ(image.pixel(start + 10, row_y(39)), kGreen);
    EXPECT_EQ(image.pixel(start + 1, row_y(20)), colors::black);
    // "9" falls: its first row is the brightest, (255, 139, 0) limited to (255, 139, 0).
    EXPECT_EQ(image.pixel(start + 12, row_y(0)), (Color{255, 139, 0}));
    // "Q" alternates over 0.5 dB: black and (127, 127, 127).
    EXPECT_EQ(image.pixel(start + 23, row_y(0)), colors::black);
    EXPECT_EQ(image.pixel(start + 23, row_y(1)), (Color{127, 127, 127}));
    // The first pixel column of each area and the last image column stay black;
    // the gap band of each column is black.
    for (int x : {start, start + 11, start + 22, start + 33}) EXPECT_EQ(image.pixel(x, row_y(39)), colors::black) << x;
    EXPECT_EQ(image.pixel(start + 23, row_y(25) - 1), colors::black);
    EXPECT_EQ(image.pixel(start + 23, row_y(23)), (Color{127, 127, 127}));
}

TEST(ReportImage, ContrastLegendInTheFooter) {
    const Image image = draw_report(test::make_analysis(golden_spec()), test::make_averages(40, test::kAllAverageKeys));
    const int footer = 60 + 56;
    for (int x : {190, 230, 270, 310}) {
        EXPECT_EQ(image.pixel(x, footer + 8), colors::white) << x;
        EXPECT_EQ(image.pixel(x, footer + 14), colors::white) << x;
    }
    EXPECT_EQ(image.pixel(191, footer + 8), colors::black);
    // Ramp column 0 is black, column 199 (value 509) full green.
    EXPECT_EQ(image.pixel(150, footer + 11), colors::black);
    for (int dy = -1; dy <= 1; ++dy) EXPECT_EQ(image.pixel(349, footer + 11 + dy), kGreen);
    EXPECT_EQ(image.pixel(349, footer + 13), (Color{0, 253, 0}));
    EXPECT_EQ(image.pixel(350, footer + 11), colors::black);
    EXPECT_EQ(image.pixel(72, footer + 4), colors::white);   // "Disp: +6dB"
    EXPECT_EQ(image.pixel(357, footer + 4), colors::white);  // "+36dB"

    // A page of 350 columns has no legend.
    AnalysisSpec narrow = golden_spec();
    const Image without = draw_report(test::make_analysis(narrow), nlohmann::ordered_json::array());
    ASSERT_EQ(without.width(), 350);
    EXPECT_EQ(without.pixel(190, footer + 8), kFrameBandColor);
}

TEST(ReportImage, OpenEdgeCasesStillDraw) {
    // An empty contrast range: a step from black to full scale.
    AnalysisSpec flat = golden_spec();
    flat.db_min = flat.db_hil = flat.db_max = 10;
    const Image stepped = draw_report(test::make_analysis(flat), test::make_averages(40, test::kAllAverageKeys));
    EXPECT_EQ(stepped.pixel(70 + 9 * 7 + 3, 48 + 9), kGreen);  // 36 dB
    // More average records than rows: the column ends with the rows.
    AnalysisSpec spec;
    const Image longer = draw_report(test::make_analysis(spec), test::make_averages(100, {"noise_average_dbm"}));
    EXPECT_EQ(longer.height(), 120);
    EXPECT_EQ(longer.pixel(70 + 140 + 1, 40 + 39), (Color{127, 127, 127}));
    // An analysis without rows is refused, not drawn.
    AnalysisSpec empty;
    empty.rows = 0;
    EXPECT_THROW(draw_report(test::make_analysis(empty), nlohmann::ordered_json::array()), std::runtime_error);
}

}  // namespace
}  // namespace brellix
