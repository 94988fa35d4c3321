#pragma once
// Between dates and image lines: the one rule every view geometry uses to place
// a date between two dated lines, and to find the date a fraction of the way
// from one line to the next.

#include <cstddef>
#include <span>

#include "platform/utc_time.h"

namespace brellix {

// A real number of seconds, resolved to the nearest microsecond (halves to even).
Microseconds duration_from_seconds(double seconds);

// The date `rest` (0 to 1) of the way from one date to the next, to the microsecond.
UtcTime date_between(UtcTime from, UtcTime to, double rest);

// The line of a date that lies from entry `index` of a date list on, at
// `lines_per_entry` lines per entry: the entry's first line, plus the whole lines
// of the part of the step to the next entry that the date has gone. The entry's
// first line for one line per entry, for the last entry and for a step that is
// not forward.
long long line_of_date(std::span<const UtcTime> list, std::size_t index, UtcTime date, int lines_per_entry);

}  // namespace brellix
