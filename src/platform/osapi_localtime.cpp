#include "platform/osapi_localtime.h"

#include <ctime>
#include <limits>

namespace brellix {

namespace {

using std::chrono::seconds;

// Offset at a whole second since the epoch; 0 where the system has no answer.
std::int64_t offset_seconds_at(std::int64_t unix_seconds) {
    if (unix_seconds < std::numeric_limits<std::time_t>::min() ||
        unix_seconds > std::numeric_limits<std::time_t>::max())
        return 0;
    const std::time_t t = static_cast<std::time_t>(unix_seconds);
    std::tm local{};
    if (::localtime_r(&t, &local) == nullptr) return 0;
    return static_cast<std::int64_t>(local.tm_gmtoff);
}

// Wall-clock seconds shown at a whole second since the epoch.
std::int64_t wall_seconds_at(std::int64_t unix_seconds) {
    return unix_seconds + offset_seconds_at(unix_seconds);
}

}  // namespace

std::chrono::seconds local_utc_offset(UtcTime instant) {
    const auto whole = std::chrono::floor<seconds>(instant).time_since_epoch().count();
    return seconds(offset_seconds_at(whole));
}

LocalTime local_from_utc(UtcTime instant) {
    return LocalTime(instant.time_since_epoch() + local_utc_offset(instant));
}

UtcTime utc_from_local(LocalTime wall) {
    // Solve wall = u + offset(u) for u on whole seconds; the sub-second part rides along.
    const auto whole = std::chrono::floor<seconds>(wall);
    const auto fraction = wall - whole;
    const std::int64_t t = whole.time_since_epoch().count();
    constexpr std::int64_t kLargestFold = 24 * 3600;

    const std::int64_t a = wall_seconds_at(t) - t;
    const std::int64_t u1 = t - a;
    const std::int64_t t1 = wall_seconds_at(u1);
    std::int64_t b = 0;
    if (t1 == t) {
        // One solution; an earlier one exists only when the offset a day before differs.
        const std::int64_t earlier_probe = u1 - kLargestFold;
        b = wall_seconds_at(earlier_probe) - earlier_probe;
        if (a == b) return UtcTime(seconds(u1)) + fraction;
    } else {
        b = t1 - u1;
    }
    const std::int64_t u2 = t - b;
    std::int64_t result;
    if (wall_seconds_at(u2) == t)
        result = u2;
    else if (t1 == t)
        result = u1;
    else
        result = u1 > u2 ? u1 : u2;  // in the gap: the offset before the change
    return UtcTime(seconds(result)) + fraction;
}

}  // namespace brellix
