/*
 * Checks how decibel levels become overview colours and how value rows are merged or repeated for
 * the zoom levels. A level is scaled to 0 to 511 and indexes a colour table, and the highlight
 * threshold decides from which entry that table turns from grey to green. Halving and doubling are
 * first checked on small tables with known results. The last test then uses them as the reference
 * for the rows that LevelRows computes directly from an analysis.
 */
#include "view/overview_tables.h"

#include <gtest/gtest.h>

#include <cmath>

#include <random>

#include "view/view_fixtures.h"

namespace brellix {
namespace {

using namespace std::chrono_literals;
using test::at;

TEST(OverviewColors, TellingRowsOfTheColourTable) {
    const ColorTable grey = make_color_table(1000.0);  // threshold above 511: all grey
    struct Row {
        int v;
        std::uint8_t b0, b1, b2;
    };
    // The expected bytes follow three ramps held within 0 to 255: v for the centre, 2 * (v - 128)
    // for near and v - 256 for far. So 200 gives 200, 144 and 0, and 300 gives 255, 255 and 44.
    for (const auto& r : std::vector<Row>{{0, 0, 0, 0}, {127, 127, 0, 0}, {128, 128, 0, 0}, {129, 129, 2, 0},
                                          {200, 200, 144, 0}, {255, 255, 254, 0}, {256, 255, 255, 0},
                                          {300, 255, 255, 44}, {511, 255, 255, 255}}) {
        const ColorEntry& e = grey[static_cast<std::size_t>(r.v)];
        EXPECT_EQ(e.centre, (Color{r.b0, r.b0, r.b0})) << r.v;
        EXPECT_EQ(e.near, (Color{r.b1, r.b1, r.b1})) << r.v;
        EXPECT_EQ(e.far, (Color{r.b2, r.b2, r.b2})) << r.v;
    }
    // The threshold is a share of 512, here 10 / 40 * 512 = 128, while ValueScale takes the same
    // share of 511. A level exactly at the highlight therefore lands just below the threshold, at
    // 127.75.
    const double threshold = highlight_threshold(0, 10, 40);
    EXPECT_EQ(threshold, 128.0);
    const ColorTable table = make_color_table(threshold);
    EXPECT_EQ(table[127].centre, (Color{127, 127, 127}));
    EXPECT_EQ(table[128].centre, (Color{0, 128, 0}));  // equal to the threshold: green
    EXPECT_EQ(table[128].near, colors::black);
    EXPECT_EQ((ValueScale{0, 40}(10.0)), 127.75);  // exactly at db_hil: grey entry 127

    const ColorTable green = make_color_table(0.0);
    EXPECT_EQ(green[0].centre, colors::black);
    EXPECT_EQ(green[511].far, (Color{0, 255, 0}));
    // A threshold below zero acts like zero: the whole table is green, with the same ramps (300 -
    // 256 = 44).
    EXPECT_EQ(make_color_table(-5.0)[300].far, (Color{0, 44, 0}));

    EXPECT_DOUBLE_EQ(highlight_threshold(4, 18, 24), 358.4);
    const ValueScale scale{4, 24};
    // Halfway between the limits: (14 - 4) / 20 * 511 = 255.5. Levels outside the limits are held
    // at 0 or 511, so the result stays within the table's index range.
    EXPECT_EQ(scale(14.0), 255.5);
    EXPECT_EQ(scale(4.0), 0.0);
    EXPECT_EQ(scale(-30.0), 0.0);
    EXPECT_EQ(scale(24.0), 511.0);
    EXPECT_EQ(scale(90.0), 511.0);
    EXPECT_EQ(scale(std::nan("")), 0.0);
    // Equal limits: a step at db_min; nothing divides into NaN.
    const ValueScale flat{10, 10};
    EXPECT_EQ(flat(10.0), 0.0);
    EXPECT_EQ(flat(10.5), 511.0);
    EXPECT_EQ(flat(9.0), 0.0);
}

TEST(OverviewTables, TheHighlightAtALimitMakesEveryChannelGreenOrGrey) {
    // At the lower limit everything is green, at the upper one everything grey.
    EXPECT_EQ(highlight_threshold(6, 6, 36), 0.0);
    EXPECT_EQ(highlight_threshold(6, 36, 36), 512.0);
    EXPECT_EQ(make_color_table(highlight_threshold(6, 6, 36))[0].centre, colors::black);
    // Entry 0 is black in a grey table and in a green one, so entry 1 is the first that can tell
    // them apart.
    EXPECT_EQ(make_color_table(highlight_threshold(6, 6, 36))[1].centre, (Color{0, 1, 0}));
    EXPECT_EQ(make_color_table(highlight_threshold(6, 36, 36))[511].centre, colors::white);
    // Limits of no width: a highlight at them counts as reached (every level
    // above the range is a full green bar), one above them as never reached.
    EXPECT_EQ(highlight_threshold(10, 10, 10), 0.0);
    EXPECT_EQ(make_color_table(highlight_threshold(10, 10, 10))[511].far, (Color{0, 255, 0}));
    EXPECT_TRUE(std::isinf(highlight_threshold(10, 12, 10)));
    EXPECT_EQ(make_color_table(highlight_threshold(10, 12, 10))[511].centre, colors::white);
    EXPECT_EQ(make_color_table(highlight_threshold(10, 8, 10))[0].centre, colors::black);
}

TEST(OverviewTables, ZoomLevelsByRowCount) {
    struct Case {
        std::size_t rows;
        std::vector<int> levels;
    };
    // The cases sit on both sides of two limits: level 16 is added below 300 rows and level 32
    // below 150. An empty table still gets the full list.
    for (const auto& c : std::vector<Case>{{300, {8, 4, 2, 1}},
                                           {10000, {8, 4, 2, 1}},
                                           {299, {16, 8, 4, 2, 1}},
                                           {150, {16, 8, 4, 2, 1}},
                                           {149, {32, 16, 8, 4, 2, 1}},
                                           {0, {32, 16, 8, 4, 2, 1}}})
        EXPECT_EQ(hires_zoom_levels(c.rows), c.levels) << c.rows;
}

ValueRow value_row(UtcTime date, std::vector<double> data, bool new_block = false) {
    return ValueRow{date, std::move(data), new_block};
}

TEST(OverviewTables, HalvingMergesPairsAndDoublingAddsUnflaggedCopies) {
    ValueTable nine;
    // One channel rises while the other falls, so the larger value of a pair comes from a
    // different row in each channel. Rows 2 and 3 hold {2, 8} and {3, 7} and merge to {3, 8},
    // dated like row 2.
    for (int k = 0; k < 9; ++k) nine.push_back(value_row(at(1, k), {double(k), double(10 - k)}, k == 3));
    const ValueTable four = make_half_res_table(nine);
    ASSERT_EQ(four.size(), 4u);
    EXPECT_EQ(make_half_res_table(four).size(), 2u);
    EXPECT_EQ(make_half_res_table(make_half_res_table(four)).size(), 1u);
    EXPECT_EQ(four[1].date, at(1, 2));
    EXPECT_EQ(four[1].data, (std::vector<double>{3, 8}));
    EXPECT_TRUE(four[1].new_block);  // the second row of the pair began a block
    EXPECT_FALSE(four[0].new_block);
    EXPECT_EQ(four[3].data, (std::vector<double>{7, 4}));  // row 8 is dropped

    ValueTable minute;
    for (int k = 0; k < 3; ++k) minute.push_back(value_row(at(2, k), {1.0}, k == 1));
    // A copy is dated halfway to the next row, and a second doubling halves the step again: 60 s
    // becomes 30 s, then 15 s.
    const ValueTable sixteen = make_double_res_table(minute, CopyDates::half_step_later);
    const ValueTable thirty_two = make_double_res_table(sixteen, CopyDates::half_step_later);
    ASSERT_EQ(sixteen.size(), 6u);
    EXPECT_EQ(sixteen[3].date, at(2, 1, 30));
    EXPECT_TRUE(sixteen[2].new_block);
    EXPECT_FALSE(sixteen[3].new_block);
    EXPECT_EQ(thirty_two[1].date, at(2, 0, 15));
    EXPECT_EQ(thirty_two[3].date, at(2, 0, 45));
    // The flag stays on the first copy only, so its index doubles each time: row 1, then 2, then
    // 4.
    for (std::size_t k = 0; k < thirty_two.size(); ++k) EXPECT_EQ(thirty_two[k].new_block, k == 4) << k;
    const ValueTable same = make_double_res_table(minute, CopyDates::same);
    EXPECT_EQ(same[1].date, at(2, 0));
}

// The rows a job computes for its level equal the tables made by halving and
// doubling, for both ways of dating the copies.
TEST(OverviewTables, LevelRowsEqualTheChainOfTables) {
    std::mt19937 random(7);
    // The levels reach past both ends of the 2 to 33 dB scale used below, so values held at 0 and
    // 511 occur too.
    std::uniform_real_distribution<float> level(-20.0f, 60.0f);
    // 149 and 150 lie on either side of the limit for level 32, and 301 is above the one for level
    // 16. The odd counts make halving drop a last row.
    for (const std::size_t n : {9u, 37u, 149u, 150u, 301u}) {
        test::AnalysisBuilder builder;
        builder.raster(500, 540, 10);
        UtcTime date = at(0, 0, 7);
        for (std::size_t k = 0; k < n; ++k) {
            std::vector<float> snr(5);
            for (auto& s : snr) s = level(random);
            // Rows 5, 16, 27 and so on begin a block after a 7-minute gap, so block starts fall on
            // both the first and the second row of a pair. The extra microseconds keep the row
            // spacing uneven.
            date += (k % 11 == 5) ? 7min : 40s + Microseconds(static_cast<long long>(random() % 999));
            builder.row(date, k % 11 == 5, snr);
        }
        const auto dc = builder.build();
        // This refers to data inside the container, so dc has to outlive it.
        const auto& rows = dc->analysis_10k.data;
        const ValueScale scale{2, 33};
        for (const CopyDates copies : {CopyDates::half_step_later, CopyDates::same}) {
            ValueTable table8 = make_value_table(LevelRows(rows, 5, scale, 8, copies));
            std::map<int, ValueTable> chain = {{8, table8}};
            // Each level is built from the one twice as large, so the loop has to run downwards
            // from 8. Level 32 likewise needs level 16, which exists because fewer than 150 rows
            // is also fewer than 300.
            for (int z = 4; z >= 1; z /= 2) chain[z] = make_half_res_table(chain[z * 2]);
            if (n < 300) chain[16] = make_double_res_table(table8, copies);
            if (n < 150) chain[32] = make_double_res_table(chain[16], copies);
            for (const auto& [zoom, expected] : chain) {
                const ValueTable streamed = make_value_table(LevelRows(rows, 5, scale, zoom, copies));
                // The sizes have to match before the loop indexes both tables with the same k, so
                // a mismatch ends the test here.
                ASSERT_EQ(streamed.size(), expected.size()) << n << " rows, level " << zoom;
                for (std::size_t k = 0; k < expected.size(); ++k) {
                    ASSERT_EQ(streamed[k].date, expected[k].date) << n << " rows, level " << zoom << ", row " << k;
                    ASSERT_EQ(streamed[k].new_block, expected[k].new_block) << zoom << ", row " << k;
                    ASSERT_EQ(streamed[k].data, expected[k].data) << zoom << ", row " << k;
                }
            }
        }
    }
}

}  // namespace
}  // namespace brellix
