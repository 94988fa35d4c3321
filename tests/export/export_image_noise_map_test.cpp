// The noise map: page size, grey mapping of the whole table's range, the average
// column and the grey legend, and its entry's outcomes.

#include "export/export_image_noise_map.h"

#include <gtest/gtest.h>

#include "export_fixtures.h"

namespace brellix {
namespace {

using test::Json;

Image draw_noise_map(const AnalysisInfo10K& analysis, const Json& averages) {
    const ExportTools tools = test::fake_tools();
    // The strip is always the one for analysis_10k, whatever spacing the analysis has; these tests
    // look at the data area, average column and legend instead.
    return export_image_noise_map::_create_image(analysis, averages, "Noise Map ANALYSIS_10K: /data",
                                                 *tools.frequency_strip("analysis_10k"), tools);
}

Color grey(int level) {
    // Levels must lie within 0 to 255; the cast would wrap anything larger without notice.
    const auto g = static_cast<std::uint8_t>(level);
    return Color{g, g, g};
}

TEST(NoiseMap, PageSizes) {
    test::AnalysisSpec spec;
    spec.channels = 100;
    spec.rows = 500;
    spec.block_starts = {100};  // no gap rows on the noise map
    const AnalysisInfo10K analysis = test::make_analysis(spec);
    const Image with_column = draw_noise_map(analysis, test::make_averages(500, {"noise_average_dbm"}));
    // 100 channels of 7 pixels plus 140 for the margins give 840, and the average column adds 12.
    // Only the noise average brings that column: signal averages alone, or no averages, leave the
    // width at 840.
    EXPECT_EQ(with_column.width(), 852);
    EXPECT_EQ(with_column.height(), 580);
    EXPECT_EQ(draw_noise_map(analysis, test::make_averages(500, {"signal_average_10k"})).width(), 840);
    EXPECT_EQ(draw_noise_map(analysis, Json::array()).width(), 840);

    spec.rows = 1201;  // merged by three
    // 1201 / 3 leaves one row over, which adds no image row: 400 rows plus 80 for the frame.
    EXPECT_EQ(draw_noise_map(test::make_analysis(spec), Json::array()).height(), 400 + 80);
}

TEST(NoiseMap, GreyFollowsTheRangeOfTheWholeTable) {
    // Channels at -120, -100 and -80 dB, then -100 dB; channel 1 is hidden and still
    // drawn. 50 channels leave room for the whole legend.
    test::AnalysisSpec spec;
    spec.channels = 50;
    spec.rows = 4;
    spec.hidden_khz = {540};
    AnalysisInfo10K analysis = test::make_analysis(spec);
    for (AnalysisData& row : analysis.data) {
        // The row must keep one value per channel, so the count here has to follow spec.channels.
        row.noise.assign(50, -100.0f);
        row.noise[0] = -120.0f;
        row.noise[2] = -80.0f;
    }
    // Raises one cell without moving the limits of the range, which stay at -120 and -80 dB.
    analysis.data[1].noise[0] = -90.0f;  // loud in one row only
    const Image image = draw_noise_map(analysis, Json::array());
    // A level is (value + 120) / 40 * 255, cut to a whole number: -100 dB gives 127 and -90 dB
    // gives 191. Cells are 7 pixels wide without edges between them, so channel 0 fills columns 70
    // to 76 and channel 1 starts at 77.
    EXPECT_EQ(image.pixel(70, 40), grey(0));
    EXPECT_EQ(image.pixel(76, 40), grey(0));
    EXPECT_EQ(image.pixel(77, 40), grey(127));  // 127.5 truncated
    EXPECT_EQ(image.pixel(83, 40), grey(127));
    EXPECT_EQ(image.pixel(84, 40), grey(255));
    EXPECT_EQ(image.pixel(70, 41), grey(191));
    // Legend labels at one decimal, ramp from black to white, ticks every 6 dB.
    const int footer = 60 + 4;
    EXPECT_EQ(image.pixel(130, footer + 5), colors::white);  // "-120.0 dB"
    EXPECT_EQ(image.pixel(210, footer + 12), grey(0));
    EXPECT_EQ(image.pixel(210 + 255, footer + 12), grey(255));
    // The ramp spreads 40 dB over 256 columns. -118 dB lies 2 dB in, at 12.8, so column 13 is the
    // first to reach it; -112 dB lies 8 dB in, at 51.2, so it is column 52. The ticks stand above
    // and below the ramp and are one column wide, as the check at column 14 shows.
    for (int col : {13, 52}) {  // -118 and -112 dB first reached
        EXPECT_EQ(image.pixel(210 + col, footer + 7), colors::white) << col;
        EXPECT_EQ(image.pixel(210 + col, footer + 15), colors::white) << col;
    }
    EXPECT_EQ(image.pixel(210 + 14, footer + 7), kFrameBandColor);
}

TEST(NoiseMap, ColumnOfMergedAveragesWithoutGapLines) {
    test::AnalysisSpec spec;
    spec.block_starts = {10};
    const Image image = draw_noise_map(test::make_analysis(spec), test::make_averages(40, {"noise_average_dbm"}));
    // The column area starts right after the right margin at 210; its first pixel is left out, and
    // the greys run from 211 to at least x + 9.
    const int x = 70 + 140 + 1;
    EXPECT_EQ(image.pixel(x, 40), grey(0));
    // The column is scaled by its own range, not by that of the noise table: half of 1 dB gives
    // 127.
    EXPECT_EQ(image.pixel(x, 41), grey(127));  // -109.5 over a range of 1 dB (-110 to -109)
    EXPECT_EQ(image.pixel(x, 40 + 10), grey(0));
    EXPECT_EQ(image.pixel(x + 9, 41), grey(127));
}

TEST(NoiseMap, OneSingleLevelIsBlackNotAFault) {
    test::AnalysisSpec spec;
    spec.channels = 2;
    spec.rows = 3;
    AnalysisInfo10K analysis = test::make_analysis(spec);
    // Lowest and highest value are equal, so the range is zero and cannot serve as a divisor. The
    // two checks below are opposite corners of the 14 by 3 data area.
    for (AnalysisData& row : analysis.data) row.noise = {-100.0f, -100.0f};
    const Image image = draw_noise_map(analysis, Json::array());
    EXPECT_EQ(image.pixel(70, 40), grey(0));
    EXPECT_EQ(image.pixel(83, 42), grey(0));
}

class NoiseMapEntry : public ::testing::Test {
protected:
    test::TempDir dir;
    ExportTools tools = test::fake_tools();
    AnalysisInfo10K ten = test::make_analysis({});
};

TEST_F(NoiseMapEntry, WritesBesideTheDataFileAndAnswersItsPath) {
    const std::string path = test::write_brx_file(dir, test::make_brx({{"analysis_10k", &ten}}, Json::array()));
    const auto written = export_image_noise_map::start(path, "analysis_10k", tools);
    ASSERT_TRUE(written.ok()) << written.message();
    // The answer is the path of the written image, so a caller need not build the name again.
    EXPECT_EQ(written.value(), (dir / "rec_analysis_10k_noise_map.png").string());
    auto png = read_png(written.value());
    ASSERT_TRUE(png.ok());
    // Without averages there is no extra column: 70 + 140 = 210.
    EXPECT_EQ(png.value().width(), 10 * 7 + 140);
    EXPECT_EQ(export_image_noise_map::image_path("/data/band.mw/rec.brx", "analysis_9k"),
              "/data/band.mw/rec_analysis_9k_noise_map.png");
    EXPECT_EQ(export_image_noise_map::image_path("/data/set/rec", "analysis_9k"), "/data/set/rec_analysis_9k_noise_map.png");
}

TEST_F(NoiseMapEntry, Refusals) {
    const std::string path = test::write_brx_file(dir, test::make_brx({{"analysis_10k", &ten}}, Json::array()));
    const std::string legacy = test::write_text_file(
        dir, "band.csv",
        "Pallimor,601,2019-11-03\n\"C:\\recordings\\mw\",\"/legacy/recordings\"\n500,510,48000,500000\n3,10,30\n\n\n"
        "2019-11-03 17:45:00.000000,rec1.wav,480000,0,-61.5,-90.2\n");
    ExportTools locked = tools;
    locked.write_access = [](const std::string&) { return false; };
    struct Case {
        std::string path;
        std::string analysis;
        const ExportTools* tools;
        std::string message;
    };
    // The two analysis_9k cases differ only in their tools: the write check answers before the
    // lookup of an analysis the file does not hold. The legacy table holds only the low-resolution
    // kind, so asking for analysis_10k is a failed lookup, while asking for it by its own name
    // gets as far as the refusal of that kind.
    const Case cases[] = {
        {(dir / "none.brx").string(), "analysis_10k", &tools, "Could not load " + (dir / "none.brx").string()},
        {path, "analysis_9k", &locked,
         "Error: No write access to " + dir.path().string() + "\nAnalysis file path: " + path},
        {path, "analysis_9k", &tools, "Unexpected error"},
        {legacy, "analysis_10k", &tools, "Unexpected error"},
        {legacy, "analysis_10k_lowres", &tools, "Unsupported analysis \"analysis_10k_lowres\""},
    };
    for (const Case& c : cases) {
        const auto outcome = export_image_noise_map::start(c.path, c.analysis, *c.tools);
        ASSERT_FALSE(outcome.ok()) << c.analysis;
        EXPECT_EQ(outcome.message(), c.message);
    }
}

}  // namespace
}  // namespace brellix
