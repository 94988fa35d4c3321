/*
 * Pins how the average columns of a report are built. JSON records go through column choice, value
 * extraction, merging into groups and scaling to fractions, and a fraction applied to a base
 * colour gives the line colour. The tests call these steps separately with small literal inputs,
 * so no state passes from one test to another and an expected number can be worked out by hand.
 */
#include "export/report_averages.h"

#include <gtest/gtest.h>

namespace brellix {
namespace {

using Json = nlohmann::ordered_json;
// The order of this list decides the order of the chosen columns; the key order inside a record
// has no influence.
const std::vector<AverageColumn> kReportColumns{kSignalAverage10k, kSignalAverage9k, kNoiseAverage};

std::vector<std::string_view> titles(const std::vector<AverageColumn>& columns) {
    std::vector<std::string_view> result;
    for (const auto& column : columns) result.push_back(column.title);
    return result;
}

TEST(ReportAverages, ColumnsFollowTheFirstRecordInFixedOrder) {
    const Json all = Json::parse(R"([{"noise_average_dbm": -100, "signal_average_9k": -90, "signal_average_10k": -80}])");
    EXPECT_EQ(titles(choose_average_columns(all, kReportColumns)), (std::vector<std::string_view>{"U", "9", "Q"}));
    // Only the first record decides: the 10k value in the second record brings no column.
    const Json noise_only = Json::parse(R"([{"noise_average_dbm": -100}, {"signal_average_10k": -80}])");
    EXPECT_EQ(titles(choose_average_columns(noise_only, kReportColumns)), (std::vector<std::string_view>{"Q"}));
    EXPECT_TRUE(choose_average_columns(Json::array(), kReportColumns).empty());
    EXPECT_TRUE(choose_average_columns(Json::parse(R"([{"other": 1}])"), kReportColumns).empty());

    // No columns take no width at all; otherwise n columns take 11 * n + 1, so three give 34.
    EXPECT_EQ(average_columns_width(0), 0);
    EXPECT_EQ(average_columns_width(1), 12);
    EXPECT_EQ(average_columns_width(2), 23);
    EXPECT_EQ(average_columns_width(3), 34);
}

TEST(ReportAverages, MergedLikeTheRowsWithMeans) {
    std::vector<double> values;
    for (int i = 0; i < 1001; ++i) values.push_back(i);
    const std::vector<double> merged = merge_average_values(values, 2);
    // 1001 values in pairs give 500 means. The odd last value, 1000, is dropped, so the last mean
    // is (998 + 999) / 2 = 998.5.
    ASSERT_EQ(merged.size(), 500u);
    EXPECT_EQ(merged[0], 0.5);
    EXPECT_EQ(merged[499], 998.5);
    EXPECT_EQ(merge_average_values({1, 2, 3}, 1), (std::vector<double>{1, 2, 3}));
}

TEST(ReportAverages, NoiseColumnSpansItsOwnRangeOfAtLeastOneDb) {
    // The range is just 0.5 dB and is widened to 1, so -99.5 lies at 0.5 / 1 and not at the top.
    EXPECT_EQ(average_fractions({-100.0, -99.5}, "Q"), (std::vector<double>{0.0, 0.5}));
    EXPECT_EQ(average_fractions({-100.0, -90.0, -95.0}, "Q"), (std::vector<double>{0.0, 1.0, 0.5}));
    // The same minimum keeps equal values from causing a division by zero.
    EXPECT_EQ(average_fractions({-97.0, -97.0}, "Q"), (std::vector<double>{0.0, 0.0}));
    EXPECT_EQ(average_line_color(kNoiseAverage.color, 0.5), (std::array<int, 3>{127, 127, 127}));
}

TEST(ReportAverages, SignalColumnsShowTheUpperThirtyPercent) {
    // Range -100 to -90: the lower end of the column lies at -93.
    const std::vector<double> f = average_fractions({-100.0, -93.0, -91.5, -90.0}, "U");
    // -100 lies below the lower end of the column, so its fraction may be negative; the exact
    // value does not matter.
    EXPECT_EQ(f[0] <= 0.0, true);
    EXPECT_NEAR(f[1], 0.0, 1e-12);
    // (-91.5 + 93) / 3 is 0.5, and a factor of 1.1 makes it 0.55. The loudest value therefore
    // reaches 1.1, past the full colour.
    EXPECT_NEAR(f[2], 0.55, 1e-12);
    EXPECT_NEAR(f[3], 1.1, 1e-12);
    // A column of equal values is black.
    for (double fraction : average_fractions({-80.0, -80.0}, "9"))
        EXPECT_EQ(average_line_color(kSignalAverage9k.color, fraction), (std::array<int, 3>{0, 0, 0}));
}

TEST(ReportAverages, LineColoursAreTruncatedAndLimited) {
    struct Case {
        AverageColumn column;
        double fraction;
        std::array<int, 3> color;
    };
    // The colour parts are scaled, cut to integers and limited to 0..255 separately. For the 9k
    // colour at 1.1, red stops at 255 while green goes on to 127 * 1.1 = 139.7, which is cut to
    // 139.
    for (const Case& c : {Case{kSignalAverage10k, 1.1, {0, 255, 0}}, Case{kSignalAverage10k, 0.5, {0, 127, 0}},
                          Case{kSignalAverage9k, 1.1, {255, 139, 0}}, Case{kSignalAverage9k, 1.0, {255, 127, 0}},
                          Case{kSignalAverage9k, 0.5, {127, 63, 0}}, Case{kSignalAverage9k, -0.3, {0, 0, 0}}})
        EXPECT_EQ(average_line_color(c.column.color, c.fraction), c.color) << c.column.title << " " << c.fraction;
}

TEST(ReportAverages, RecordWithoutItsValueIsAFault) {
    EXPECT_EQ(average_values(Json::parse(R"([{"q": 1}, {"q": 2.5}])"), "q"), (std::vector<double>{1, 2.5}));
    // A missing key and a text value both throw. Skipping such a record would leave fewer values
    // than records.
    EXPECT_THROW(average_values(Json::parse(R"([{"q": 1}, {"p": 2}])"), "q"), std::runtime_error);
    EXPECT_THROW(average_values(Json::parse(R"([{"q": "x"}])"), "q"), std::runtime_error);
}

}  // namespace
}  // namespace brellix
