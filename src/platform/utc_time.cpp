/*
 * Converts between calendar fields and a microsecond time point, going through whole days for the
 * date and a duration since midnight for the clock.
 */
#include "platform/utc_time.h"

#include <cstdio>

namespace brellix {

UtcTime utc_time(int year, unsigned month, unsigned day, int hour, int minute, int second,
                 int microsecond) {
    using namespace std::chrono;
    const sys_days date = year_month_day{std::chrono::year{year}, std::chrono::month{month},
                                         std::chrono::day{day}};
    // The clock fields are plainly added, so an hour of 24 lands on midnight of the next day.
    return UtcTime(date) + hours(hour) + minutes(minute) + seconds(second) + Microseconds(microsecond);
}

CivilTime civil_from_utc(UtcTime t) {
    using namespace std::chrono;
    // Rounding down keeps the remainder non-negative: one microsecond before 1970 gives 1969-12-31
    // and 23:59:59.999999, where truncation would give 1970-01-01 and a negative clock.
    const sys_days date = floor<days>(t);
    const year_month_day ymd{date};
    const hh_mm_ss<Microseconds> clock{t - UtcTime(date)};
    return CivilTime{static_cast<int>(ymd.year()),     static_cast<unsigned>(ymd.month()),
                     static_cast<unsigned>(ymd.day()), static_cast<int>(clock.hours().count()),
                     static_cast<int>(clock.minutes().count()),
                     static_cast<int>(clock.seconds().count()),
                     static_cast<int>(clock.subseconds().count())};
}

std::string utc_date_text(UtcTime time) {
    const CivilTime civil = civil_from_utc(time);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", civil.year, civil.month, civil.day);
    return text;
}

}  // namespace brellix
