#pragma once
// When the window checks for a newer build, and what a check's answer changes:
// at most one check per UTC day, only when the user allowed it ("yes"); until the
// user has answered ("ask") the question comes at every start.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/utc_time.h"
#include "platform/version_check.h"

namespace brellix::app {

namespace update_check_state {
inline constexpr std::string_view YES = "yes";
inline constexpr std::string_view NO = "no";
inline constexpr std::string_view ASK = "ask";
}  // namespace update_check_state

// Midnight UTC of the day of `time`.
UtcTime utc_midnight(UtcTime time);
// A "%Y-%m-%d" text (as utc_date_text writes it) back to midnight UTC of that
// day; nothing for a text that is no such date.
std::optional<UtcTime> parse_utc_date_text(std::string_view text);

enum class UpdateStartAction { Nothing, Check, Ask };
// Late start-up: "yes" checks when the next date is at or before today's
// midnight UTC, "ask" asks, anything else does nothing.
UpdateStartAction update_action_at_start(std::string_view state, UtcTime next_check, UtcTime now);

struct UpdateCheckOutcome {
    // Text of the box "Update Available", when a newer build is offered.
    std::optional<std::string> announcement;
    // The new first day of the next check; nothing keeps the old one (an
    // "ERROR" result checks again at the next start).
    std::optional<UtcTime> next_check;
};
UpdateCheckOutcome update_check_outcome(const UpdateCheckResult& result, std::int64_t own_build, UtcTime now);

inline constexpr std::string_view kUpdateAvailableTitle = "Update Available";
inline constexpr std::string_view kEnableVersionCheckTitle = "Enable Version Check";
inline constexpr std::string_view kEnableVersionCheckText = "Do you want to be notified about new Brellix versions?";
inline constexpr std::string_view kNoThankYou = "No, thank you!";
inline constexpr std::string_view kYesPleaseNotify = "Yes, please notify me!";

}  // namespace brellix::app
