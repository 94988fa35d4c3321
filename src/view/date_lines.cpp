/*
 * Converts between dates and image lines by linear interpolation within one step of a date list,
 * going through seconds as double and back to whole microseconds.
 */
#include "view/date_lines.h"

#include <cmath>

namespace brellix {

Microseconds duration_from_seconds(double seconds) {
    return Microseconds(static_cast<long long>(std::nearbyint(seconds * 1e6)));
}

UtcTime date_between(UtcTime from, UtcTime to, double rest) {
    return from + duration_from_seconds(seconds_between(from, to) * rest);
}

long long line_of_date(std::span<const UtcTime> list, std::size_t index, UtcTime date, int lines_per_entry) {
    const auto line = static_cast<long long>(index) * lines_per_entry;
    if (lines_per_entry == 1 || index + 1 >= list.size()) return line;
    const double requested = seconds_between(list[index], date);
    const double next = seconds_between(list[index], list[index + 1]);
    // Equal neighbouring dates would otherwise cause a division by zero.
    if (!(next > 0.0)) return line;
    // With a 10 s step and 3 lines, a date 4 s in gives 1.2, hence one line down.
    return line + static_cast<long long>(requested * lines_per_entry / next);
}

}  // namespace brellix
