/*
 * Checks the conversions between local wall-clock time and UTC under fixed time zone rules. Each
 * test holds a ScopedTimeZone while it converts, so the expected times don't depend on the
 * machine's own zone. Expected instants are compared as text, as offsets or as LocalTime values.
 */
#include <gtest/gtest.h>

#include "platform/helpers.h"
#include "platform/osapi_localtime.h"
#include "support/scoped_time_zone.h"

namespace brellix {
namespace {

// Uses the UTC calendar arithmetic only to count ticks and relabels the result as local time, so
// no zone rule affects it.
LocalTime wall(int year, unsigned month, unsigned day, int hour, int minute, int second = 0, int micro = 0) {
    return LocalTime(utc_time(year, month, day, hour, minute, second, micro).time_since_epoch());
}

TEST(LocalTime, FixedOffsetConvertsBothWays) {
    // POSIX zone strings count westward, so "XXX-2" lies two hours ahead of UTC: 12:00 local is
    // 10:00 UTC.
    const test::ScopedTimeZone zone("XXX-2");
    EXPECT_EQ(date_to_string(utc_from_local(wall(2024, 3, 1, 12, 0, 0, 250))), "2024-03-01 10:00:00.000250");
    EXPECT_EQ(local_utc_offset(utc_time(2024, 3, 1)), std::chrono::hours(2));
    EXPECT_EQ(local_from_utc(utc_time(2024, 3, 1, 23, 30)), wall(2024, 3, 2, 1, 30));
}

TEST(LocalTime, TimesBefore1970) {
    const test::ScopedTimeZone zone("XXX-2");
    EXPECT_EQ(date_to_string(utc_from_local(wall(1969, 12, 31, 23, 59, 59, 500000))), "1969-12-31 21:59:59.500000");
}

TEST(LocalTime, DaylightSavingRules) {
    // Summer time runs from the last Sunday of March to the last Sunday of October, 03:00 summer
    // time.
    const test::ScopedTimeZone zone("CET-1CEST,M3.5.0,M10.5.0/3");
    // Summer and winter offsets.
    EXPECT_EQ(date_to_string(utc_from_local(wall(2024, 7, 1, 12, 0))), "2024-07-01 10:00:00.000000");
    EXPECT_EQ(date_to_string(utc_from_local(wall(2024, 1, 1, 12, 0))), "2024-01-01 11:00:00.000000");
    // 02:30 on 2024-03-31 never occurs: read with the winter offset.
    EXPECT_EQ(date_to_string(utc_from_local(wall(2024, 3, 31, 2, 30))), "2024-03-31 01:30:00.000000");
    // 02:30 on 2024-10-27 occurs twice: the earlier instant.
    EXPECT_EQ(date_to_string(utc_from_local(wall(2024, 10, 27, 2, 30))), "2024-10-27 00:30:00.000000");
    // The change at 03:00 summer time is 01:00 UTC, so these two neighbouring seconds straddle it.
    EXPECT_EQ(local_utc_offset(utc_time(2024, 10, 27, 0, 59, 59)), std::chrono::hours(2));
    EXPECT_EQ(local_utc_offset(utc_time(2024, 10, 27, 1, 0, 0)), std::chrono::hours(1));
}

}  // namespace
}  // namespace brellix
