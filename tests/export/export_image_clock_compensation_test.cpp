// The clock-compensation plot: page sizes, hour lines, separators and centre
// lines, dots at their columns (red where the loader replaced an outlier), and
// its entry's outcomes.

#include "export/export_image_clock_compensation.h"

#include <gtest/gtest.h>

#include "export/clock_plot_layout.h"
#include "export_fixtures.h"

namespace brellix {
namespace {

using test::Json;

// Separators, centre lines and corner boxes share this one grey, so the tests below tell them
// apart by position, not by colour.
constexpr Color kBox{60, 60, 60};
constexpr Color kBlockHead{80, 80, 80};
constexpr Color kHourLine{100, 100, 255};

// Entries ten minutes apart from 12:45, absolute offsets 0.1 Hz apart, linear
// offsets falling, each with the given measurement details.
CalibrationInfo calibration_of(std::size_t entries, const Json& diagnostics = Json::object()) {
    // The two reference frequencies pair by position with the measured_ref_1 and measured_ref_2
    // keys. The same diagnostics go to each entry, so the measured series are constant over time
    // and only the two offset series change from entry to entry.
    CalibrationInfo calibration;
    calibration.reference_frequencies_hz = {1008000.0, 1500.0};
    for (std::size_t i = 0; i < entries; ++i)
        calibration.append_data(utc_time(2024, 5, 1, 12, 45) + std::chrono::minutes(10 * i), 2.0 + 0.1 * i,
                                -0.2 * i, diagnostics);
    return calibration;
}

Image draw_plot(const CalibrationInfo& calibration) {
    return export_image_clock_compensation::_create_image(calibration, "/data/recordings", test::fake_tools());
}

// Frequency and signal-to-noise ratio for both references give four measured series. With the two
// offset series, which need no diagnostics, that makes six blocks, the widest page tested here.
const Json kAllKeys{{"measured_ref_1_hz", 1008001.0}, {"measured_ref_2_hz", 1500.5},
                    {"measured_snr_1_db", 30.0}, {"measured_snr_2_db", 12.0}};

TEST(ClockPlot, PageSizeFollowsTheSeriesAndTheEntries) {
    struct Case {
        std::size_t entries;
        Json diagnostics;
        int width, height;
    };
    // Width is 140 for the two side margins plus 151 per block and 5 per separator between blocks:
    // two blocks give 140 + 302 + 5 = 447, four give 759, six give 1071. Height is 110 plus the
    // entries times their row height, 800 / entries rounded down: three entries give 3 * 266 + 110
    // = 908, two give 2 * 400 + 110 = 910. A thousand entries would round down to zero rows, so
    // each keeps one row and the page grows to 1110.
    const Case cases[] = {
        {3, Json::object(), 447, 908},
        {3, Json{{"measured_ref_1_hz", 1008001.0}, {"measured_snr_1_db", 30.0}}, 759, 908},
        {2, kAllKeys, 1071, 910},
        {1, Json::object(), 447, 910},  // one entry: no interval, still drawn
        {1000, Json::object(), 447, 1110},
    };
    for (const Case& c : cases) {
        const Image image = draw_plot(calibration_of(c.entries, c.diagnostics));
        EXPECT_EQ(image.width(), c.width) << c.entries;
        EXPECT_EQ(image.height(), c.height) << c.entries;
    }
}

TEST(ClockPlot, FrameOfBlocks) {
    const Image image = draw_plot(calibration_of(3, kAllKeys));
    // First row of the footer band: 70 rows above the plot area, 3 * 266 = 798 rows of entries and
    // the 20 rows below them. Row hist - 1 is thus the last one that separators and centre lines
    // can reach.
    const int hist = 798 + 90;
    // Grey head band over the blocks, separators between them down to the footer.
    EXPECT_EQ(image.pixel(70, 21), kBlockHead);
    // Block n starts at 70 + 156 * n and is 151 wide. The first separator covers 221 to 225 and
    // the fifth 845 to 849, both checked at their outer columns; 377 is where the second begins.
    // Column 226 then has to show the next block's head again.
    for (int x : {221, 225, 377, 845, 849}) {
        EXPECT_EQ(image.pixel(x, 21), kBox) << x;
        EXPECT_EQ(image.pixel(x, hist - 1), kBox) << x;
    }
    EXPECT_EQ(image.pixel(226, 21), kBlockHead);
    // Centre lines from row 60 down to the footer band.
    EXPECT_EQ(image.pixel(70 + 75, 60), kBox);
    EXPECT_EQ(image.pixel(70 + 75, hist - 1), kBox);
    EXPECT_EQ(image.pixel(70 + 75, 59), kBlockHead);
    // Corner boxes: right ones 50 rows high above, 40 below (the lower 20 under
    // the footer band); end date 8 rows below the analysis area.
    EXPECT_EQ(image.pixel(image.width() - 1, 69), kBox);
    EXPECT_EQ(image.pixel(image.width() - 1, 70 + 798), kBox);
    EXPECT_EQ(image.pixel(2, 78 + 798), colors::white);
    EXPECT_EQ(image.pixel(0, hist), kFrameBandColor);
}

TEST(ClockPlot, HourLineOnTheFirstRowOfTheNewHour) {
    // Entry 1 at 12:55 spans 266 rows of 600/266 s: 13:00 falls on its row 133.
    const Image image = draw_plot(calibration_of(3));
    // 13:00 is 300 s after 12:55, and 300 / (600 / 266) = 133 rows. The row above is still at
    // 12:59, and the entry's own first row must stay black, so the line marks the change of hour
    // and not the start of an entry.
    const int y = 70 + 266 + 133;
    EXPECT_EQ(image.pixel(70, y), kHourLine);
    EXPECT_EQ(image.pixel(70 + 20, y), kHourLine);
    EXPECT_EQ(image.pixel(70, y - 1), colors::black);
    EXPECT_EQ(image.pixel(70, 70 + 266), colors::black);
}

TEST(ClockPlot, DotsAtTheirColumnsRedWhereCorrected) {
    CalibrationInfo calibration = calibration_of(3, kAllKeys);
    // The mark sits on the entry, not on one series, so its dot is expected red in all six blocks
    // while entries 0 and 2 stay white.
    calibration.data[1].diagnostics["correction"] = Json::array({"loading"});
    const Image image = draw_plot(calibration);
    const std::vector<ClockBlock> blocks = clock_blocks(calibration);
    // Must stop the test here: the loop below takes each block's position from its index, and the
    // page was drawn from the same six blocks.
    ASSERT_EQ(blocks.size(), 6u);
    for (std::size_t place = 0; place < blocks.size(); ++place) {
        const ClockBlockScale scale = clock_block_scale(blocks[place]);
        for (std::size_t i = 0; i < 3; ++i) {
            // The column comes from the same layout functions that the header under test is built
            // around, so this loop checks that dots are placed and coloured by them. The fixed
            // columns after the loop check the scaling itself.
            const int x = clock_dot_x(scale, blocks[place].values[i], clock_block_x(static_cast<int>(place)), 151);
            const int y = 70 + static_cast<int>(i) * 266;
            const Color dot = i == 1 ? colors::red : colors::white;
            EXPECT_EQ(image.pixel(x, y), dot) << place << " " << i;
            // The diagonal neighbour has the same colour, because a dot is larger than one pixel.
            EXPECT_EQ(image.pixel(x + 1, y + 1), dot) << place << " " << i;
        }
    }
    // Absolute offsets 2.0, 2.1, 2.2 on the range 1 to 4: columns 50, 55 and 60.
    EXPECT_EQ(image.pixel(70 + 50, 70), colors::white);
    // The range spans 3 Hz over 151 columns, 50 columns per Hz: 2.2 lies 1.2 above the lower end,
    // hence column 60. Entry 2 starts at row 2 * 266 = 532.
    EXPECT_EQ(image.pixel(70 + 60, 70 + 532), colors::white);
}

class ClockPlotEntry : public ::testing::Test {
protected:
    test::TempDir dir;
    ExportTools tools = test::fake_tools();
    AnalysisInfo10K ten = test::make_analysis({});

    // Records as they stand in the data file, with the date as text, so these tests also cover the
    // way back through the loader. Only the first reference is measured, which gives four blocks
    // and a width of 759.
    Json calibration_records(std::size_t entries) const {
        Json records = Json::array();
        for (std::size_t i = 0; i < entries; ++i)
            records.push_back(Json{{"command", "calibration"}, {"index", i},
                                   {"date", date_to_string(utc_time(2024, 5, 1, 22, 50) + std::chrono::minutes(5 * i))},
                                   {"deviation_absolute", 1.5}, {"deviation_linear", 3.0},
                                   {"measured_ref_1_hz", 1008003.0}, {"measured_snr_1_db", 30.0}});
        return records;
    }
};

TEST_F(ClockPlotEntry, WritesBesideTheDataFile) {
    const std::string path =
        test::write_brx_file(dir, test::make_brx({{"analysis_10k", &ten}}, Json::array(), calibration_records(6)),
                             "2024_05_01.brx");
    const auto written = export_image_clock_compensation::start(path, tools);
    ASSERT_TRUE(written.ok()) << written.message();
    EXPECT_EQ(written.value(), (dir / "2024_05_01_sdr_clock_compensation_analysis.png").string());
    auto png = read_png(written.value());
    ASSERT_TRUE(png.ok());
    EXPECT_EQ(png.value().width(), 759);
    // Six entries get 800 / 6 = 133 rows each, rounded down.
    EXPECT_EQ(png.value().height(), 6 * 133 + 110);
}

TEST_F(ClockPlotEntry, Refusals) {
    const std::string calibrated =
        test::write_brx_file(dir, test::make_brx({{"analysis_10k", &ten}}, Json::array(), calibration_records(2)));
    // Needs a file name of its own, or it would replace the calibrated file in the same folder.
    const std::string uncalibrated =
        test::write_brx_file(dir, test::make_brx({{"analysis_10k", &ten}}, Json::array()), "plain.brx");
    ExportTools locked = tools;
    locked.write_access = [](const std::string&) { return false; };
    struct Case {
        std::string path;
        const ExportTools* tools;
        std::string message;
    };
    // The missing file is paired with the locked tools on purpose: the load message must win,
    // which fixes the load as the step before the write check. The file without calibration gets
    // writable tools so that its own message can be reached.
    const Case cases[] = {
        {(dir / "none.brx").string(), &locked, "Could not load " + (dir / "none.brx").string()},
        {calibrated, &locked, "Error: No write access to " + dir.path().string() + "\nAnalysis file path: " + calibrated},
        {uncalibrated, &tools, "The data file holds no clock calibration: " + uncalibrated},
    };
    for (const Case& c : cases) {
        const auto outcome = export_image_clock_compensation::start(c.path, *c.tools);
        ASSERT_FALSE(outcome.ok()) << c.path;
        EXPECT_EQ(outcome.message(), c.message);
    }
}

}  // namespace
}  // namespace brellix
