#pragma once
// The computer's local time zone: wall-clock times of file names and file times
// converted to and from UTC. The only place that asks the operating system for
// local time.

#include <chrono>

#include "platform/utc_time.h"

namespace brellix {

// A wall-clock date and time without a zone, microsecond resolution.
using LocalTime = std::chrono::local_time<Microseconds>;

// UTC offset of the local time zone in force at an instant (local = UTC + offset).
// 0 when the system cannot tell.
std::chrono::seconds local_utc_offset(UtcTime instant);

// The wall clock shown at an instant.
LocalTime local_from_utc(UtcTime instant);

// The instant at which the local wall clock shows `wall`. A wall time that occurs
// twice (clocks set back) gives the earlier instant; one that never occurs (clocks
// set forward) is read with the offset in force before the change.
UtcTime utc_from_local(LocalTime wall);

}  // namespace brellix
