/*
 * Decides at start whether to check for a newer build, and turns a check's answer into an
 * announcement and a next date. All functions work on the times handed in and never read a clock
 * themselves. Dates are compared as UTC midnights, so the hour of a start does not matter.
 */
#include "app/update_check_flow.h"

#include <charconv>

namespace brellix::app {

using namespace std::chrono_literals;

// Floor goes to the earlier midnight even for times before 1970, where a plain cast would round
// toward zero.
UtcTime utc_midnight(UtcTime time) { return std::chrono::floor<std::chrono::days>(time); }

std::optional<UtcTime> parse_utc_date_text(std::string_view text) {
    // Four digits, "-", one or two digits, "-", one or two digits, as strptime's
    // "%Y-%m-%d" reads them.
    int parts[3] = {0, 0, 0};
    const char* p = text.data();
    const char* end = text.data() + text.size();
    for (int i = 0; i < 3; ++i) {
        if (i > 0) {
            if (p == end || *p != '-') return std::nullopt;
            ++p;
        }
        const char* start = p;
        while (p != end && *p >= '0' && *p <= '9' && p - start < (i == 0 ? 4 : 2)) ++p;
        // "2024-3-7" passes, "24-03-07" does not. The limit on digits also keeps from_chars within
        // int, so its result needs no check.
        if (p == start || (i == 0 && p - start != 4)) return std::nullopt;
        std::from_chars(start, p, parts[i]);
    }
    if (p != end) return std::nullopt;
    const std::chrono::year_month_day day{std::chrono::year(parts[0]), std::chrono::month(static_cast<unsigned>(parts[1])),
                                          std::chrono::day(static_cast<unsigned>(parts[2]))};
    // Digits alone would let month 0 or 2023-02-29 through; the calendar check refuses them.
    if (!day.ok()) return std::nullopt;
    return UtcTime(std::chrono::sys_days(day));
}

UpdateStartAction update_action_at_start(std::string_view state, UtcTime next_check, UtcTime now) {
    if (state == update_check_state::YES)
        return next_check <= utc_midnight(now) ? UpdateStartAction::Check : UpdateStartAction::Nothing;
    if (state == update_check_state::ASK) return UpdateStartAction::Ask;
    return UpdateStartAction::Nothing;
}

UpdateCheckOutcome update_check_outcome(const UpdateCheckResult& result, std::int64_t own_build, UtcTime now) {
    UpdateCheckOutcome outcome;
    if (result.kind != update_check_kind::VERSION) return outcome;
    if (result.build > own_build)
        outcome.announcement = "Brellix version " + std::to_string(result.build) + " is available for download";
    // Set whether or not the build is newer. An answer at 23:50 on 4 March gives 5 March 00:00, so
    // a start ten minutes later may check again.
    outcome.next_check = utc_midnight(now) + std::chrono::days(1);
    return outcome;
}

}  // namespace brellix::app
