/*
 * Checks the text and number helpers against worked values: dates to and from text, tests of typed
 * numbers and times, comma-separated lists, signal-strength labels and resampling ratios. The
 * helpers are called directly and their results compared. What the resampling helpers print in
 * debug mode goes another way: a probe program runs as a child process with the debug variable
 * set, and its standard output is compared as a whole. The tests share no state, so their order
 * does not matter.
 */
#include "platform/helpers.h"

#include <gtest/gtest.h>

#include "platform/debug.h"
#include "support/child_process.h"

namespace brellix {
namespace {

TEST(DateText, FullFormRoundTrip) {
    // The fraction counts from the left and is filled up to microseconds: ".5" gives 500000,
    // ".000007" gives 7. It must be present and has at most six digits.
    EXPECT_EQ(string_to_date("2024-03-01 12:00:00.5"), utc_time(2024, 3, 1, 12, 0, 0, 500000));
    EXPECT_EQ(string_to_date("2024-03-01 12:00:00.000007"), utc_time(2024, 3, 1, 12, 0, 0, 7));
    EXPECT_EQ(date_to_string(utc_time(2024, 3, 1, 12)), "2024-03-01 12:00:00.000000");
    // This instant is 0.75 s before the epoch, so the split must round down to second -1 with
    // 250000 microseconds left. Rounding toward zero would leave a negative fraction.
    EXPECT_EQ(date_to_string(utc_time(1969, 12, 31, 23, 59, 59, 250000)), "1969-12-31 23:59:59.250000");
    const auto date = utc_time(2023, 11, 5, 4, 3, 2, 123456);
    EXPECT_EQ(string_to_date(date_to_string(date)), date);
    for (const char* bad : {"2024-03-01 12:00:00", "2024-03-01 12:00:00.5 ", "2024-03-01 12:00:00.1234567",
                            "2024-02-30 12:00:00.0", "2024-03-01 24:00:00.0", "", "2024-03-01T12:00:00.0"})
        EXPECT_THROW(string_to_date(bad), std::invalid_argument) << bad;
}

TEST(DateText, MinuteForm) {
    // Seconds are cut off, not rounded: 59.9 s past 12:34 does not become 12:35.
    EXPECT_EQ(date_to_string_m(utc_time(2024, 3, 1, 12, 34, 59, 900000)), "2024-03-01 12:34");
    EXPECT_EQ(string_to_date_m("2024-03-01 12:34"), utc_time(2024, 3, 1, 12, 34));
    EXPECT_THROW(string_to_date_m("2024-03-01 12:34:00"), std::invalid_argument);
}

TEST(IsRealValue, Grammar) {
    for (const char* yes : {" 12.5 ", "1e3", "-0.5", "inf", "nan"}) EXPECT_TRUE(is_real_value(yes)) << yes;
    for (const char* no : {"", "12,5", "0x10"}) EXPECT_FALSE(is_real_value(no)) << no;
    EXPECT_TRUE(is_real_value(3.5));
}

TEST(ExtractCsv, IntegerLists) {
    // Blanks around an item are dropped and an empty item is skipped, so "20,,30" adds two values
    // and no error.
    const auto ok = extract_csv_integer(" 10, 20,,30 ", "Hidden channels");
    ASSERT_TRUE(ok.ok());
    EXPECT_EQ(ok.value(), (std::vector<std::int64_t>{10, 20, 30}));
    EXPECT_TRUE(extract_csv_integer("", "x").value().empty());
    EXPECT_TRUE(extract_csv_integer("   ", "x").value().empty());
    EXPECT_EQ(extract_csv_integer("007", "x").value(), (std::vector<std::int64_t>{7}));

    // A sign is enough to refuse an item here, and the message quotes the item with the caller's
    // label.
    const auto negative = extract_csv_integer("10,-5", "Hidden channels");
    ASSERT_FALSE(negative.ok());
    EXPECT_EQ(negative.message(), "Input \"-5\" in Hidden channels is not an integer value");
    EXPECT_FALSE(extract_csv_integer("1.5", "x").ok());
}

TEST(ExtractCsv, RealLists) {
    const auto ok = extract_csv_real("531, 1602.5", "Included off-channel stations");
    ASSERT_TRUE(ok.ok());
    EXPECT_EQ(ok.value(), (std::vector<double>{531.0, 1602.5}));

    // A semicolon does not separate, so the whole text is one bad item and is quoted in full.
    const auto semicolon = extract_csv_real("531;1602", "Included off-channel stations");
    ASSERT_FALSE(semicolon.ok());
    EXPECT_EQ(semicolon.message(),
              "Input \"531;1602\" in Included off-channel stations is not an integer or real value");
    EXPECT_EQ(extract_csv_real("1 2", "L").message(), "Input \"1 2\" in L is not an integer or real value");
    EXPECT_EQ(extract_csv_real("1, x, y", "L").message(), "Input \"x\" in L is not an integer or real value");
}

TEST(IsTime, HoursAndMinutes) {
    for (const char* yes : {"7:05", "23:59", "0:0"}) EXPECT_TRUE(is_time(yes)) << yes;
    // Blanks are not trimmed here, unlike in is_real_value: " 7:05" is refused.
    for (const char* no : {"24:00", "12:60", "12:00:00", " 7:05", "7", ":05", "-1:05"})
        EXPECT_FALSE(is_time(no)) << no;
}

TEST(SMeter, Thresholds) {
    // A label starts at its lower bound, with 6 dB to an S step: -73 is S9, -74 already S8, and
    // -73 - 8 * 6 = -121 is S1. Above -23 the label stays at S9+50. Exactly 0.0 gives no reading
    // at all, although 10 does.
    const struct { double dbm; const char* label; int digit; } cases[] = {
        {-73, "S9", 4}, {-74, "S8", 4}, {-121, "S1", 1}, {-130, "n/a", 1}, {-23, "S9+50", 5}, {10, "S9+50", 5},
    };
    for (const auto& c : cases) EXPECT_EQ(s_meter_from_dbm(c.dbm), (SMeterReading{c.label, c.digit})) << c.dbm;
    EXPECT_FALSE(s_meter_from_dbm(0.0).has_value());
}

// The probe must lie in the same folder as this test program, since its path is built from there.
std::string debug_lines(const std::string& mode, std::int64_t a, std::int64_t b) {
    return test::run_child({test::own_program_folder() + "/debug_print_probe", mode, std::to_string(a),
                            std::to_string(b)},
                           {{kDebugVariable, "1"}})
        .standard_output;
}

TEST(ResampleFactors, WorkedValues) {
    // An exact ratio is kept if its terms are small enough: 2000000 * 3 / 125 = 48000. Otherwise a
    // close one replaces it, as for 44100, where 160/147 becomes 15/14.
    const struct { std::int64_t in, out, up, down; } cases[] = {
        {2000000, 48000, 3, 125}, {333333, 48000, 18, 125}, {937500, 48000, 32, 625},
        {48000, 48000, 1, 1},     {44100, 48000, 15, 14},   {62500, 48000, 16, 21},
        {555555, 48000, 27, 314}, {2000000, 400, 1, 5000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(get_resample_factors(c.in, c.out), (std::pair{c.up, c.down})) << c.in << " -> " << c.out;
}

TEST(ResampleFactors, DebugLines) {
    EXPECT_EQ(debug_lines("resample", 2000000, 48000), "resampling factors total 3 / 125\n");
    // The change is counted at the input: 48000 * 14 / 15 = 44800, which is 700 Hz above 44100,
    // and 700 / 44100 = 15873.016 ppm.
    EXPECT_EQ(debug_lines("resample", 44100, 48000),
              "original resampling factors 160 / 147\n"
              "sampling rate changed by 700 Hz = 15873.016 ppm\n"
              " for resampling factors of 15 / 14\n");
    EXPECT_EQ(debug_lines("resample", 62500, 48000),
              "original resampling factors 96 / 125\n"
              "sampling rate changed by 500 Hz = 8000.000 ppm\n"
              " for resampling factors of 16 / 21\n");
    EXPECT_EQ(debug_lines("resample", 555555, 48000),
              "original resampling factors 54 / 625\n"
              "sampling rate changed by 24000 Hz = 4800.000 ppm\n"
              " for resampling factors of 27 / 314\n");
}

TEST(TwoStepResampling, WorkedValues) {
    // The expected values are up and down of step one, then of step two. Their product must equal
    // U/D exactly: 1/5 * 3/125 = 3/625.
    const struct { std::int64_t U, D; TwoStepResampling expected; } cases[] = {
        {3, 625, {1, 5, 3, 125}}, {3, 500, {1, 20, 3, 25}}, {27, 314, {1, 2, 27, 157}},
        {3, 121, {1, 1, 3, 121}}, {1, 7, {1, 7, 1, 1}},     {5, 1, {5, 1, 1, 1}}, {1, 1, {1, 1, 1, 1}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(find_exact_two_step_resampling(c.U, c.D), c.expected) << c.U << "/" << c.D;
    EXPECT_EQ(debug_lines("two_step", 3, 625), "resampling factors step1 1 / 5\nresampling factors step2 3 / 125\n");
    // With 1/1 as the second step there is nothing to split, and nothing is printed.
    EXPECT_EQ(debug_lines("two_step", 1, 7), "");
}

}  // namespace
}  // namespace brellix
