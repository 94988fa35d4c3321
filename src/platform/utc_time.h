#pragma once
// The program's time point: UTC with microsecond resolution, integer arithmetic.

#include <chrono>
#include <cstdint>
#include <string>

namespace brellix {

using Microseconds = std::chrono::microseconds;
using UtcTime = std::chrono::sys_time<Microseconds>;

inline UtcTime utc_from_microseconds(std::int64_t us) { return UtcTime(Microseconds(us)); }
inline std::int64_t microseconds_since_epoch(UtcTime t) { return t.time_since_epoch().count(); }
// Seconds from one time to another, as a real.
inline double seconds_between(UtcTime from, UtcTime to) { return static_cast<double>((to - from).count()) / 1e6; }

// A UTC time from calendar fields (no range checks beyond what the calendar needs).
UtcTime utc_time(int year, unsigned month, unsigned day, int hour = 0, int minute = 0,
                 int second = 0, int microsecond = 0);

struct CivilTime {
    int year;
    unsigned month, day;
    int hour, minute, second, microsecond;
};
// Calendar fields of a UTC time (also before 1970: floor division throughout).
CivilTime civil_from_utc(UtcTime t);

// "YYYY-MM-DD" of a UTC time.
std::string utc_date_text(UtcTime time);

}  // namespace brellix
