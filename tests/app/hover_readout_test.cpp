/*
 * Checks the texts shown for the point under the pointer and the rule for resetting the cursor.
 * The label functions are compared with tables of expected texts, using a small list of recordings
 * with a gap. CursorBookkeeping is driven through a sequence of moves, because each answer depends
 * on the location before.
 */
#include "app/hover_readout.h"

#include <gtest/gtest.h>

namespace brellix::app {
namespace {

// Two recordings of one hour each with a gap between them, then the end entry.
DataContainer two_recordings() {
    DataContainer data;
    data.append_file("first.wav", utc_time(2024, 3, 5, 19, 0, 0), 1000);
    data.append_file("second.wav", utc_time(2024, 3, 5, 21, 0, 0), 1000);
    // An entry without a name closes the list, so a time from 22:00 on belongs to no recording.
    data.append_file(std::nullopt, utc_time(2024, 3, 5, 22, 0, 0), 0);
    return data;
}

TEST(HoverReadout, StatusLabelsNameTheFrequencyDateTimeAndRecording) {
    const DataContainer data = two_recordings();
    struct Case {
        double khz;
        UtcTime date;
        const char* frequency;
        const char* day;
        const char* time;
        const char* file;
    };
    // The first date lies one microsecond before 21:07:10 and still reads 21:07:09: fractions of a
    // second are cut, not rounded.
    const Case cases[] = {
        {1000, utc_time(2024, 3, 5, 21, 7, 9, 999999), "1000 kHz", "2024-03-05", "21:07:09 UTC", "second.wav"},
        {531, utc_time(2024, 3, 5, 19, 0, 0), "531 kHz", "2024-03-05", "19:00:00 UTC", "first.wav"},
        // Inside the gap: the recording before it.
        {999.5, utc_time(2024, 3, 5, 20, 30, 0), "999.5 kHz", "2024-03-05", "20:30:00 UTC", "first.wav"},
        // At the end of the last recording and before the first: no recording.
        {1000, utc_time(2024, 3, 5, 22, 0, 0), "1000 kHz", "2024-03-05", "22:00:00 UTC", ""},
        {88100, utc_time(2024, 3, 5, 18, 59, 59), "88100 kHz", "2024-03-05", "18:59:59 UTC", ""},
    };
    for (const auto& c : cases) {
        const StatusLabels labels = status_labels(c.khz, c.date, data);
        EXPECT_EQ(labels.frequency, c.frequency);
        EXPECT_EQ(labels.date, c.day);
        EXPECT_EQ(labels.time, c.time);
        // A missing recording gives an empty text, which is a value and clears the label. It is
        // not the same as nullopt, which the next test expects.
        EXPECT_EQ(labels.file, std::optional<std::string>(c.file)) << c.time;
    }
}

TEST(HoverReadout, FileLabelKeepsItsTextWithoutAFileList) {
    DataContainer data;
    // Nullopt tells the caller to leave the label alone. A list holding just the end entry counts
    // as having no recordings either.
    EXPECT_FALSE(status_labels(1000, utc_time(2024, 3, 5), data).file);
    data.append_file(std::nullopt, utc_time(2024, 3, 5), 0);
    EXPECT_FALSE(status_labels(1000, utc_time(2024, 3, 5), data).file);
}

TEST(HoverReadout, CarrierInfoDecimalsFollowTheResolution) {
    struct Case {
        double resolution_hz;
        const char* text;
    };
    // 999 kHz plus 12 Hz is 999.012 kHz. Three decimals show whole hertz; a resolution below 1 Hz
    // needs a fourth, and one below 0.1 Hz a fifth.
    const Case cases[] = {
        {5, "999.012 kHz"},   {1, "999.012 kHz"},    {0.5, "999.0120 kHz"},
        {0.1, "999.0120 kHz"}, {0.05, "999.01200 kHz"},
    };
    for (const auto& c : cases) EXPECT_EQ(carrier_info_text(999, 12, c.resolution_hz), c.text) << c.resolution_hz;
    EXPECT_EQ(carrier_info_text(999, -12, 1), "998.988 kHz");
    EXPECT_EQ(channel_info_text(999), "999 kHz");
    EXPECT_EQ(channel_info_text(7205.5), "7205.5 kHz");
}

TEST(HoverReadout, ArrowCursorOnlyWhenLeavingTheBandpassEditor) {
    // One object for all the moves: a repeated arrival in the same area must answer false, which
    // only shows when the previous location is remembered.
    CursorBookkeeping cursor;
    EXPECT_FALSE(cursor.arrive(PointerLocation::default_area));  // first move
    EXPECT_FALSE(cursor.arrive(PointerLocation::bandpass));       // the editor sets its own
    EXPECT_FALSE(cursor.arrive(PointerLocation::bandpass));
    EXPECT_TRUE(cursor.arrive(PointerLocation::default_area));    // just left it
    EXPECT_FALSE(cursor.arrive(PointerLocation::default_area));
    EXPECT_EQ(cursor.location(), PointerLocation::default_area);
}

}  // namespace
}  // namespace brellix::app
