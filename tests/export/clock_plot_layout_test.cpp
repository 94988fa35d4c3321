/*
 * Checks the numbers and texts a clock plot is laid out from, without drawing an image.
 * Calibration entries become blocks through clock_blocks, clock_block_scale gives a block its
 * value range, and clock_dot_x turns a value into a pixel column within that range. Vertically,
 * clock_page sets the rows per entry and clock_row_dates gives each of those rows a date. The
 * expected values are worked out by hand, so a change of rounding in one step shows up here.
 */
#include "export/clock_plot_layout.h"

#include <cmath>

#include <gtest/gtest.h>

namespace brellix {
namespace {

using Json = nlohmann::ordered_json;

// Entries ten minutes apart from 12:40 with the given measurement details.
CalibrationInfo calibration_of(std::size_t entries, const Json& diagnostics = Json::object()) {
    CalibrationInfo calibration;
    calibration.reference_frequencies_hz = {1008000.0, 1500.0};
    // Every entry gets the same diagnostics; tests that need entries to differ change them
    // afterwards through data[i].
    for (std::size_t i = 0; i < entries; ++i)
        calibration.append_data(utc_time(2024, 5, 1, 12, 40) + std::chrono::minutes(10 * i), 0.1 * i, -0.2 * i,
                                diagnostics);
    return calibration;
}

ClockBlock block_of(std::vector<double> values, ClockScaleMode mode, std::optional<double> scale_max = {}) {
    return ClockBlock{"t", std::move(values), mode, scale_max};
}

TEST(ClockPlotLayout, ScaleRounding) {
    struct Case {
        double magnitude, scale;
    };
    // The magnitude is rounded up to one leading digit, so 10.5 gives 20 and 2345 gives 3000.
    // Exact steps such as 10 and 100 stay as they are, and anything below 1, zero included, gives
    // 1, which keeps the range from being empty.
    for (const Case& c : {Case{0.0, 1}, Case{0.4, 1}, Case{1.0, 1}, Case{3.2, 4}, Case{10, 10}, Case{10.5, 20},
                          Case{37.2, 40}, Case{100, 100}, Case{101, 200}, Case{2345, 3000}})
        EXPECT_EQ(clock_scale_rounding(c.magnitude), c.scale) << c.magnitude;
}

TEST(ClockPlotLayout, BlockRangesAndLabels) {
    struct Case {
        ClockBlock block;
        double value_min, value_max;
        const char *text_min, *text_mid, *text_max;
    };
    // The AUTO rows fit one rule: the smallest value cut toward zero less 1, and the largest cut
    // toward zero plus 2. So -13.4 gives -13 - 1 = -14 and 20 gives 22. ONE_SIDED runs between 0
    // and scale_max whatever the values are, and a negative scale_max puts the zero at the right
    // end. The middle label is the mean of both ends.
    const Case cases[] = {
        {block_of({5.3, 5.3}, ClockScaleMode::AUTO), 4, 7, "4", "5.5", "7"},
        {block_of({-13.4, 20.0, 3.0}, ClockScaleMode::AUTO), -14, 22, "-14", "4", "22"},
        {block_of({0.0, 0.0}, ClockScaleMode::SYMMETRIC), -1, 1, "-1", "0", "1"},
        {block_of({-3.0, 37.2}, ClockScaleMode::ONE_SIDED, 40.0), 0, 40, "0", "20", "40"},
        {block_of({-3.0}, ClockScaleMode::ONE_SIDED, -20.0), -20, 0, "-20", "-10", "0"},
        {block_of({0.3, -0.2}, ClockScaleMode::AUTO), -1, 2, "-1", "0.5", "2"},
    };
    for (const Case& c : cases) {
        const ClockBlockScale scale = clock_block_scale(c.block);
        EXPECT_EQ(scale.value_min, c.value_min) << c.text_mid;
        EXPECT_EQ(scale.value_max, c.value_max) << c.text_mid;
        EXPECT_EQ(scale.text_min, c.text_min);
        EXPECT_EQ(scale.text_mid, c.text_mid);
        EXPECT_EQ(scale.text_max, c.text_max);
    }
}

TEST(ClockPlotLayout, DotsAreClampedIntoTheRange) {
    const ClockBlockScale absolute = clock_block_scale(block_of({5.3}, ClockScaleMode::AUTO));
    // The range is 4 to 7, so the dot lies at (5.3 - 4) / 3 * 151 = 65.4, cut to 65. The zero
    // below falls on 75.5 and becomes 75, which shows that the column is cut, not rounded.
    EXPECT_EQ(clock_dot_x(absolute, 5.3, 70, 151), 70 + 65);
    const ClockBlockScale linear = clock_block_scale(block_of({0.0}, ClockScaleMode::SYMMETRIC));
    EXPECT_EQ(clock_dot_x(linear, 0.0, 226, 151), 226 + 75);
    EXPECT_EQ(clock_dot_x(linear, 1.0, 226, 151), 226 + 151);
    // Values beyond the range land on its edge, here in the same column as 1.0, so they can't run
    // into a neighbouring block.
    EXPECT_EQ(clock_dot_x(linear, 9.0, 226, 151), 226 + 151);
    EXPECT_EQ(clock_dot_x(linear, -9.0, 226, 151), 226);
}

TEST(ClockPlotLayout, SeriesAreThoseOfTheFirstEntry) {
    CalibrationInfo calibration = calibration_of(3, Json{{"measured_snr_2_db", 12.0}});
    EXPECT_EQ(clock_series_flags(calibration).count(), 1);
    const std::vector<ClockBlock> blocks = clock_blocks(calibration);
    // The two offset blocks come without any diagnostics; the ratio adds the third. Its peak of 12
    // rounds up to a scale of 20.
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_EQ(blocks[2].title, "SNR(dB): 1.5kHz");  // at place 2
    EXPECT_EQ(blocks[2].mode, ClockScaleMode::ONE_SIDED);
    EXPECT_EQ(blocks[2].scale_max, 20.0);

    CalibrationInfo later_only = calibration_of(3);
    later_only.data[1].diagnostics["measured_snr_1_db"] = 20.0;
    EXPECT_EQ(clock_series_flags(later_only).count(), 0);
    // A later entry without a series' value draws no dot there.
    calibration.data[2].diagnostics.erase("measured_snr_2_db");
    // NaN keeps the value's place, so indexes still match the entries. It needs isnan, as NaN
    // never equals itself.
    EXPECT_TRUE(std::isnan(clock_blocks(calibration)[2].values[2]));
}

TEST(ClockPlotLayout, RowsPerEntryAimAtEightHundred) {
    struct Case {
        std::size_t entries;
        int zoom_y, height;
    };
    // Rows per entry are 800 / entries in whole numbers, but at least 1, and the height adds 110.
    // Three entries give 266 rows each and 3 * 266 + 110 = 908; a thousand entries grow the image
    // to 1110.
    for (const Case& c : {Case{1, 800, 910}, Case{2, 400, 910}, Case{3, 266, 908}, Case{800, 1, 910},
                          Case{1000, 1, 1110}}) {
        const ClockPage page = clock_page(c.entries, 2);
        EXPECT_EQ(page.zoom_y, c.zoom_y) << c.entries;
        EXPECT_EQ(page.image_height, c.height) << c.entries;
    }
    EXPECT_EQ(clock_block_x(0), 70);
    // Blocks are 156 pixels apart: 70 + 5 * 156 = 850.
    EXPECT_EQ(clock_block_x(5), 850);
}

TEST(ClockPlotLayout, RowDatesStepByTheFirstInterval) {
    CalibrationInfo calibration = calibration_of(2);
    // The entries now lie at 12:40, 13:00 and 14:00, so the first interval (20 minutes) differs
    // from the second (an hour).
    calibration.data[1].date = calibration.data[0].date + std::chrono::minutes(20);
    calibration.append_data(calibration.data[1].date + std::chrono::hours(1), 0, 0);
    const std::vector<UtcTime> dates = clock_row_dates(calibration, 266);
    ASSERT_EQ(dates.size(), 3u * 266);
    const UtcTime start = calibration.data[0].date;
    // Row 133 is halfway through the 266 rows of the first entry, hence half of 20 minutes.
    EXPECT_EQ(dates[133], start + std::chrono::minutes(10));
    EXPECT_EQ(dates[266], calibration.data[1].date);
    // The third entry's rows follow the first interval, not its own hour.
    EXPECT_EQ(dates[2 * 266 + 133], calibration.data[2].date + std::chrono::minutes(10));

    // A single entry has no interval to step by, so its rows all keep the one date.
    const std::vector<UtcTime> single = clock_row_dates(calibration_of(1), 800);
    EXPECT_EQ(single.front(), single.back());
}

TEST(ClockPlotLayout, BlocksInOrderWithTheirTitles) {
    CalibrationInfo calibration = calibration_of(
        2, Json{{"measured_ref_1_hz", 1008002.5}, {"measured_snr_1_db", -3.0}, {"measured_snr_2_db", 12.0}});
    calibration.data[1].diagnostics["measured_snr_1_db"] = 37.2;
    calibration.data[1].diagnostics["correction"] = Json::array({"loading"});
    const std::vector<ClockBlock> blocks = clock_blocks(calibration);
    ASSERT_EQ(blocks.size(), 5u);
    EXPECT_EQ(blocks[0].title, "Offset abs. (Hz)");
    EXPECT_EQ(blocks[1].title, "Offset lin. (Hz/MHz)");
    EXPECT_EQ(blocks[2].title, "Offs.(Hz): 1008kHz");
    // The block holds measured minus reference frequency: 1008002.5 - 1008000 = 2.5.
    EXPECT_EQ(blocks[2].values, (std::vector<double>{2.5, 2.5}));
    EXPECT_EQ(blocks[3].title, "SNR(dB): 1008kHz");
    EXPECT_EQ(blocks[4].title, "SNR(dB): 1.5kHz");
    // Both ratio blocks share the larger scale.
    EXPECT_EQ(blocks[3].scale_max, 40.0);
    // The peak of 37.2 in the other block sets this scale; 12 alone would give 20.
    EXPECT_EQ(blocks[4].scale_max, 40.0);
    EXPECT_EQ(clock_corrected_entries(calibration), (std::vector<bool>{false, true}));
}

TEST(ClockPlotLayout, CarrierWithoutReferenceFrequencyIsAFault) {
    CalibrationInfo calibration = calibration_of(2, Json{{"measured_ref_2_hz", 1.0}});
    // The diagnostics still name a second carrier, but its offset now has no reference to be taken
    // from.
    calibration.reference_frequencies_hz = {1000.0};
    EXPECT_THROW(clock_blocks(calibration), std::runtime_error);
}

TEST(ClockPlotLayout, KilohertzText) {
    EXPECT_EQ(clock_khz_text(1008000), "1008");
    EXPECT_EQ(clock_khz_text(1500), "1.5");
    // Digits must not be rounded away to 1000, and in the next case only zeros after the decimal
    // point may be dropped.
    EXPECT_EQ(clock_khz_text(999999), "999.999");
    EXPECT_EQ(clock_khz_text(10000000), "10000");
    EXPECT_EQ(trimmed_real_text(0.0), "0");
}

}  // namespace
}  // namespace brellix
