/*
 * Checks the plain data holder DataContainer and the lookups that turn a date into a recording, an
 * analysis row or a calibration point. The lookup tests append entries in rising or equal date
 * order and then compare answers against small tables of dates. The file list ends with an entry
 * that has no path, whose date marks the end of the data set; both recording and row lookups
 * depend on it. A date without an answer gives an empty optional or a null pointer, not an
 * exception.
 */
#include "model/data_container.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/helpers.h"

namespace brellix {
namespace {

// Puts a time of day on one fixed date, so the tables below differ by time alone.
UtcTime at(const char* text) { return string_to_date(std::string("2024-03-05 ") + text); }

TEST(DataContainer, NewContainerState) {
    const DataContainer dc;
    EXPECT_EQ(dc.num_iq_channels, 1);
    EXPECT_EQ(dc.num_gaps, 0);
    EXPECT_EQ(dc.qth_name, "");
    EXPECT_FALSE(dc.have_calibration);
    EXPECT_TRUE(dc.file_list.empty());
    EXPECT_TRUE(dc.analysis_list.empty());
    EXPECT_TRUE(dc.averages.is_array() && dc.averages.empty());
    EXPECT_FALSE(dc.load_path || dc.sampling_rate_hz || dc.center_frequency_hz || dc.date_begin || dc.date_end);
    EXPECT_TRUE(dc.import_path.is_null());
    // The five analyses must start out alike, so one loop over their addresses checks the same
    // defaults on each.
    for (const AnalysisInfo10K* a : {&dc.analysis_10k, &dc.analysis_9k, &dc.analysis_5k, &dc.analysis_1k, &dc.analysis_fm}) {
        EXPECT_TRUE(a->highres_analysis);
        EXPECT_FALSE(a->khz_first || a->khz_last || a->num_channels || a->frequency_list_khz);
        EXPECT_FALSE(a->contrast.db_min || a->contrast.db_hil || a->contrast.db_max);
        EXPECT_TRUE(a->hidden_channels_khz.empty() && a->data.empty());
    }
    EXPECT_FALSE(dc.calibration.calibration_method);
    EXPECT_TRUE(dc.calibration.reference_frequencies_hz.empty() && dc.calibration.data.empty());
}

TEST(DataContainer, AppendOperationsGiveEachRecordItsOwnValues) {
    DataContainer dc;
    dc.append_file("a.wav", at("10:00:00.0"), 100);
    EXPECT_EQ(dc.file_list[0].file_format, "");
    EXPECT_FALSE(dc.file_list[0].path);
    EXPECT_FALSE(dc.file_list[0].accessible);
    dc.calibration.append_data(at("10:00:00.0"), 1.0, 2.0);
    dc.calibration.append_data(at("10:30:00.0"), 1.5, 2.5);
    // Writing to the first point after both exist shows that the diagnostics are not shared
    // between points.
    dc.calibration.data[0].diagnostics["correction"] = nlohmann::ordered_json::array({"loading"});
    EXPECT_TRUE(dc.calibration.data[1].diagnostics.empty());
}

TEST(DataContainer, FrequencyRange) {
    DataContainer dc;
    // The range is the centre plus and minus half the sampling rate, less 10 kHz at each edge,
    // with the lower end held at 0. For 7100500 Hz at 250000 Hz that is 7100.5 - 125 + 10 = 6985.5
    // and 7100.5 + 125 - 10 = 7215.5. In the second case 500 - 1200 + 10 = -690 becomes 0.
    const struct { double centre, rate, min, max; } cases[] = {
        {1000000, 2000000, 10.0, 1990.0},
        {500000, 2400000, 0.0, 1690.0},
        {7100500, 250000, 6985.5, 7215.5},
        {0, 100000, 0.0, 40.0},
    };
    for (const auto& c : cases) {
        dc.center_frequency_hz = c.centre;
        dc.sampling_rate_hz = c.rate;
        EXPECT_EQ(dc.get_frequency_khz_min(), c.min) << c.centre;
        EXPECT_EQ(dc.get_frequency_khz_max(), c.max) << c.centre;
    }
}

// Comparing addresses shows that the lookup hands out the container's own member. The "lowres"
// name reaches the same member as analysis_10k, and an unknown name gives a null pointer.
TEST(DataContainer, AnalysisByName) {
    DataContainer dc;
    EXPECT_EQ(dc.analysis("analysis_10k_lowres"), &dc.analysis_10k);
    EXPECT_EQ(dc.analysis("analysis_fm"), &dc.analysis_fm);
    EXPECT_EQ(dc.analysis("analysis_2k"), nullptr);
    EXPECT_EQ(analysis_step_khz("analysis_9k"), 9);
    EXPECT_EQ(analysis_step_khz("analysis_fm"), 100);
}

// A recording answers from its own start up to, but not including, the next entry's start:
// 10:59:59.999999 is still index 0 and 11:00 is index 1. Dates before the first start, or at or
// after the end entry, have no recording.
TEST(DateLookups, RecordingOfADate) {
    DataContainer dc;
    dc.append_file("a.wav", at("10:00:00.0"), 1);
    dc.append_file("b.wav", at("11:00:00.0"), 1);
    dc.append_file(std::nullopt, at("12:00:00.0"), 0);
    const struct { const char* time; std::optional<std::size_t> index; } cases[] = {
        {"09:59:59.0", std::nullopt}, {"10:00:00.0", 0},     {"10:59:59.999999", 0},
        {"10:45:00.0", 0},            {"11:00:00.0", 1},     {"11:59:59.0", 1},
        {"12:00:00.0", std::nullopt}, {"13:00:00.0", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(dc.get_file_list_index_for_date(at(c.time)), c.index) << c.time;

    // Recordings sharing one start: never the end entry, never one starting later.
    DataContainer ties;
    // Three entries start at 10:00 and the last of them, index 2, must win, both for the exact
    // start and for a later date before 11:00.
    for (const char* t : {"10:00:00.0", "10:00:00.0", "10:00:00.0", "11:00:00.0"}) ties.append_file("x.wav", at(t), 1);
    ties.append_file(std::nullopt, at("12:00:00.0"), 0);
    for (const char* t : {"10:00:00.0", "10:30:00.0"}) EXPECT_EQ(ties.get_file_list_index_for_date(at(t)), 2u) << t;
    EXPECT_EQ(ties.get_file_list_index_for_date(at("11:30:00.0")), 3u);

    // An end entry alone spans nothing, so dates before, at and after it find no recording.
    DataContainer only_end;
    only_end.append_file(std::nullopt, at("12:00:00.0"), 0);
    for (const char* t : {"11:00:00.0", "12:00:00.0", "13:00:00.0"})
        EXPECT_FALSE(only_end.get_file_list_index_for_date(at(t))) << t;
    EXPECT_FALSE(DataContainer().get_file_list_index_for_date(at("12:00:00.0")));
}

// The lookup goes by start dates, not by how long a recording lasts: 10:45 lies after the first
// recording's end and before the second one's start, and still belongs to index 0.
TEST(DateLookups, RecordingBeforeAGap) {
    DataContainer dc;
    dc.append_file("a.wav", at("10:00:00.0"), 1);  // lasts to 10:30
    dc.append_file("b.wav", at("11:00:00.0"), 1);
    dc.append_file(std::nullopt, at("12:00:00.0"), 0);
    EXPECT_EQ(dc.get_file_list_index_for_date(at("10:45:00.0")), 0u);
}

// The file list bounds the dates that count, from 10:00 up to but not including 10:03. Inside it
// the answer is the last row at or before the date, so 10:02:00 gives row 1 (10:01:30) and not row
// 2. A date before the first row, such as 10:00:10, still gives row 0.
TEST(DateLookups, RowOfADate) {
    DataContainer dc;
    dc.append_file("a.wav", at("10:00:00.0"), 1);
    dc.append_file(std::nullopt, at("10:03:00.0"), 0);
    AnalysisInfo10K& a = dc.analysis_10k;
    for (const char* t : {"10:00:30.0", "10:01:30.0", "10:02:30.0"}) a.append_data(at(t), false, {}, {});
    const struct { const char* time; std::optional<std::size_t> index; } cases[] = {
        {"10:00:10.0", 0}, {"10:01:30.0", 1}, {"10:02:00.0", 1}, {"10:02:30.0", 2},
        {"10:02:59.0", 2}, {"10:03:00.0", std::nullopt}, {"09:59:00.0", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(a.get_set_index_for_date(at(c.time), dc.file_list), c.index) << c.time;

    // With a single row, dates inside the file list's span give row 0, even 10:00:00, which comes
    // before that row.
    AnalysisInfo10K& one = dc.analysis_9k;
    one.append_data(at("10:01:00.0"), false, {}, {});
    for (const char* t : {"10:00:00.0", "10:01:00.0", "10:02:59.0"}) EXPECT_EQ(one.get_set_index_for_date(at(t), dc.file_list), 0u) << t;
    EXPECT_FALSE(dc.analysis_5k.get_set_index_for_date(at("10:01:00.0"), dc.file_list));  // no rows
}

// Three equal dates in the middle give a search no order to go by. The checks leave open which row
// is returned and hold it to two rules: the index exists and its date is not later than the one
// asked for.
TEST(DateLookups, EqualNeighbourDatesFallBackToTheLastEntry) {
    DataContainer dc;
    dc.append_file("a.wav", at("10:00:00.0"), 1);
    dc.append_file(std::nullopt, at("11:00:00.0"), 0);
    AnalysisInfo10K& a = dc.analysis_10k;
    for (const char* t : {"10:00:00.0", "10:10:00.0", "10:10:00.0", "10:10:00.0", "10:20:00.0"})
        a.append_data(at(t), false, {}, {});
    // Whatever the ties, the answer is a valid row at or before the date.
    for (const char* t : {"10:05:00.0", "10:10:00.0", "10:15:00.0", "10:25:00.0"}) {
        const auto index = a.get_set_index_for_date(at(t), dc.file_list);
        ASSERT_TRUE(index) << t;
        EXPECT_LE(a.data[*index].date, at(t)) << t;
    }
}

// A point holds from its own date until the next point's date, and the first one also covers
// earlier dates. The flag have_calibration must be set as well: with points present but the flag
// false, the answer is a null pointer.
TEST(DateLookups, CalibrationPointInForce) {
    DataContainer dc;
    EXPECT_EQ(dc.get_clock_deviation_for_date(at("10:00:00.0")), nullptr);
    dc.calibration.append_data(at("10:00:00.0"), 1.0, 0.1);
    dc.calibration.append_data(at("10:30:00.0"), 2.0, 0.2);
    EXPECT_EQ(dc.get_clock_deviation_for_date(at("10:00:00.0")), nullptr);  // have_calibration false
    dc.have_calibration = true;
    const struct { const char* time; std::size_t point; } cases[] = {
        {"09:00:00.0", 0}, {"10:00:00.0", 0}, {"10:29:59.0", 0}, {"10:30:00.0", 1}, {"23:00:00.0", 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(dc.get_clock_deviation_for_date(at(c.time)), &dc.calibration.data[c.point]) << c.time;
}

// A point counts when both its values are finite. Points 0 (NaN) and 2 (infinity) are skipped, so
// 10:25 goes back to point 1, and 09:00 and 10:05 go forward to point 1, the first usable one,
// although it starts at 10:10.
TEST(DateLookups, CalibrationPointsWithoutFiniteValuesArePassedOver) {
    DataContainer dc;
    dc.have_calibration = true;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    dc.calibration.append_data(at("10:00:00.0"), nan, 0.1);
    dc.calibration.append_data(at("10:10:00.0"), 1.0, 0.1);
    dc.calibration.append_data(at("10:20:00.0"), 2.0, inf);
    dc.calibration.append_data(at("10:30:00.0"), 3.0, 0.3);
    const struct { const char* time; std::size_t point; } cases[] = {
        {"09:00:00.0", 1}, {"10:05:00.0", 1}, {"10:15:00.0", 1}, {"10:25:00.0", 1}, {"10:35:00.0", 3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(dc.get_clock_deviation_for_date(at(c.time)), &dc.calibration.data[c.point]) << c.time;
    // With no usable point left, the flag alone does not produce an answer.
    DataContainer none_finite;
    none_finite.have_calibration = true;
    none_finite.calibration.append_data(at("10:00:00.0"), nan, nan);
    EXPECT_EQ(none_finite.get_clock_deviation_for_date(at("10:00:00.0")), nullptr);
}

}  // namespace
}  // namespace brellix
