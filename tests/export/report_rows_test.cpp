/*
 * Pins how the rows of a long analysis are reduced to those a report draws. A zoom-out factor
 * comes from the row count, and that many neighbouring rows merge into one, either as display
 * values of signal over noise or as plain noise levels. The tests start from numbered_rows, whose
 * levels follow from the row index, and overwrite single fields before reducing. Which channels
 * are visible is tested separately, by frequency.
 */
#include "export/report_rows.h"

#include <gtest/gtest.h>

namespace brellix {
namespace {

// An analysis of `rows` rows of `channels` channels, one row a minute from 10:00;
// each row's signal is its index in dB above a noise of -100 dB.
AnalysisInfo10K numbered_rows(std::size_t rows, std::size_t channels) {
    AnalysisInfo10K analysis;
    analysis.num_channels = static_cast<std::int64_t>(channels);
    // The noise falls while the signal rises, so the ratio in row r is r % 40 + r % 7 dB: row 5
    // gives 5 + 5 = 10.
    for (std::size_t r = 0; r < rows; ++r)
        analysis.append_data(utc_time(2024, 5, 1, 10) + std::chrono::minutes(r), false,
                             std::vector<float>(channels, -100.0f + static_cast<float>(r % 40)),
                             std::vector<float>(channels, -100.0f - static_cast<float>(r % 7)));
    return analysis;
}

TEST(ReportRows, AtMostSixHundredRowsWithTheTrailingGroupDropped) {
    struct Case {
        std::size_t rows;
        int zoom_out;
        std::size_t drawn;
    };
    // The factor is rows / 600 rounded up, but at least 1, so no rows at all still give a valid
    // divisor. The drawn count is rounded down: 601 rows give factor 2 and 300 drawn rows, with
    // one left out.
    for (const Case& c : {Case{0, 1, 0}, Case{1, 1, 1}, Case{600, 1, 600}, Case{601, 2, 300}, Case{1200, 2, 600},
                          Case{1201, 3, 400}, Case{1500, 3, 500}, Case{43200, 72, 600}}) {
        EXPECT_EQ(row_zoom_out(c.rows), c.zoom_out) << c.rows;
        EXPECT_EQ(reduced_row_count(c.rows, c.zoom_out), c.drawn) << c.rows;
    }
}

TEST(ReportRows, MergedRowTakesTheLoudestValueFirstDateAndAnyBlockStart) {
    // 1201 rows need factor 3, which gives 400 full groups and leaves row 1200 over.
    AnalysisInfo10K analysis = numbered_rows(1201, 2);
    analysis.data[5].new_block = true;          // third row of group 1
    analysis.data[3].signal[1] = -60.0f;        // loud in the first row of group 1 only
    const ReportRows reduced = report_rows(analysis, DisplayValueScale({0, 10, 40}));
    ASSERT_EQ(reduced.zoom_out, 3);
    ASSERT_EQ(reduced.rows.size(), 400u);
    EXPECT_EQ(reduced.rows[1].date, analysis.data[3].date);
    EXPECT_TRUE(reduced.rows[1].new_block);
    EXPECT_FALSE(reduced.rows[0].new_block);
    EXPECT_EQ(count_gaps(reduced.rows), 1u);
    // Group 1: rows 3, 4 and 5 carry ratios of 6, 8 and 10 dB.
    EXPECT_NEAR(reduced.rows[1].data[0], 10.0 * 511 / 40, 1e-9);
    // Row 3 has a noise of -103 dB, so a signal of -60 is 43 dB above it. That is past the 40 dB
    // end of the range and is held at 511.
    EXPECT_NEAR(reduced.rows[1].data[1], 511.0, 1e-9);
    // The last row (1200) is not drawn.
    EXPECT_EQ(reduced.rows.back().date, analysis.data[1197].date);
}

TEST(ReportRows, NoiseRowsMergeByChannelWithoutRegardToBlocks) {
    AnalysisInfo10K analysis = numbered_rows(601, 3);
    analysis.data[1].new_block = true;
    analysis.data[1].noise[2] = -50.0f;
    const NoiseRows reduced = noise_rows(analysis);
    ASSERT_EQ(reduced.zoom_out, 2);
    ASSERT_EQ(reduced.rows.size(), 300u);
    EXPECT_EQ(reduced.rows[0].date, analysis.data[0].date);
    // Row 0 is at -100 and row 1 at -101, so row 0 wins in the first two channels and the raised
    // -50 in the third. The block start in row 1 does not split the pair.
    EXPECT_EQ(reduced.rows[0].noise, (std::vector<float>{-100.0f, -100.0f, -50.0f}));
}

TEST(ReportRows, RowOfTheWrongWidthIsAFaultNotACrash) {
    AnalysisInfo10K analysis = numbered_rows(3, 2);
    // The analysis still declares two channels, so this row is one signal value short and has to
    // be refused before an index runs past its end.
    analysis.data[2].signal.pop_back();
    EXPECT_THROW(report_rows(analysis, DisplayValueScale({0, 10, 40})), std::runtime_error);
}

TEST(ReportRows, HiddenChannelsByFrequency) {
    AnalysisInfo10K analysis = numbered_rows(1, 4);
    analysis.frequency_list_khz = std::vector<std::int64_t>{530, 540, 550, 560};
    analysis.hidden_channels_khz = {550, 999, 530};
    // The result goes by channel position, and true means shown. 999 matches no channel and has no
    // effect, and the hidden list needs no order.
    EXPECT_EQ(visible_channels(analysis), (std::vector<bool>{false, true, false, true}));
}

}  // namespace
}  // namespace brellix
