#pragma once
// Asks the maker's web host for the newest published build number. The first
// line of the version file holds it. Blocks until the reply or a time-out.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/service_addresses.h"

namespace brellix {

namespace update_check_kind {
inline constexpr std::string_view VERSION = "VERSION";
inline constexpr std::string_view ERROR = "ERROR";
}  // namespace update_check_kind

struct UpdateCheckResult {
    std::string kind;         // "VERSION" or "ERROR"
    std::int64_t build = 0;   // "VERSION": the newest build, 0 when none could be had
    std::string error_text;   // "ERROR": what failed before the request was sent
};

struct UpdateCheckSettings {
    std::string scheme = "https";
    std::string host = std::string(kMakerWebHost);  // may carry ":port"
    std::chrono::milliseconds connect_timeout{10000};
    std::chrono::milliseconds read_timeout{10000};
    // The whole check ends by then, however slowly the host answers.
    std::chrono::milliseconds total_timeout{20000};
    // The system the version file is chosen for; this system when not given.
    std::optional<std::string> os_name;
    std::optional<std::string> machine_type;
};

// "/software/brellix....version" for the system and machine.
std::string version_file_path(std::string_view os_name, std::string_view machine_type);

// The number on the first line of a reply (white space around it, an optional
// sign, digits with single "_" between them); nothing when there is none.
std::optional<std::int64_t> parse_version_reply(std::string_view body);

// A failed or unreadable reply, and a reply whose status is no success (2xx),
// give ("VERSION", 0): an error page that happens to begin with a number names
// no build. A failure before the request
// gives ("ERROR", "Crash in process get_version\n" + trace lines). Never throws.
UpdateCheckResult get_version(const UpdateCheckSettings& settings = {});

}  // namespace brellix
