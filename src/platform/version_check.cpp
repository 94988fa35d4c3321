/*
 * Fetches a small text file chosen by system and machine and reads a build number from its first
 * line. Settings are checked and the request is built first; exceptions on the way become an ERROR
 * result in the outer function. A request that fails, a status outside 2xx or a body without a
 * number gives VERSION with build 0 instead, so callers must tell 0 from a real build.
 */
#include "platform/version_check.h"

#include <cstdint>
#include <stdexcept>

#include "platform/debug.h"
#include "platform/failure_trace.h"
#include "platform/http_client.h"
#include "platform/number_text.h"
#include "platform/os_platform.h"
#include "platform/osapi_user_agent.h"

namespace brellix {

namespace {

constexpr std::size_t kVersionReplyMaxBytes = 64 * 1024;

// Line ends of a text read as ISO-8859-1, as a line split knows them.
bool is_line_break(char c) {
    // The cast matters where char is signed: byte 0x85 would be negative there and match no case.
    switch (static_cast<unsigned char>(c)) {
        case '\n': case '\r': case '\v': case '\f': case 0x1c: case 0x1d: case 0x1e: case 0x85: return true;
        default: return false;
    }
}

// Blanks around a number of a text read as ISO-8859-1, as a strip knows them.
bool is_latin1_blank(char c) {
    switch (static_cast<unsigned char>(c)) {
        // 0x1f counts as a blank but does not end a line, unlike 0x1c to 0x1e.
        case ' ': case '\t': case 0x1f: case 0xa0: return true;
        default: return is_line_break(c);
    }
}

UpdateCheckResult version_result(std::int64_t build) {
    return UpdateCheckResult{std::string(update_check_kind::VERSION), build, {}};
}

// Raises when something fails before the request is sent.
UpdateCheckResult get_version_unguarded(const UpdateCheckSettings& settings) {
    // Throwing here, before any network access, is what makes a bad setting show up as ERROR and
    // not as build 0.
    if (settings.scheme != "https" && settings.scheme != "http")
        throw std::invalid_argument("Unsupported scheme for the update check: " + settings.scheme);
    if (settings.host.empty()) throw std::invalid_argument("No web host set for the update check");
    const std::string os_name = settings.os_name ? *settings.os_name : operating_system_name();
    const std::string machine = settings.machine_type ? *settings.machine_type : machine_type();
    const std::string url = settings.scheme + "://" + settings.host + version_file_path(os_name, machine);
    debug_print("Downloading " + url + " ...");

    HttpGetRequest request;
    request.url = url;
    request.headers = {"User-Agent: " + get_user_agent_string()};
    request.connect_timeout = settings.connect_timeout;
    request.read_timeout = settings.read_timeout;
    request.total_timeout = settings.total_timeout;
    // The reply is one line with a number: anything much longer is not one.
    request.max_body_bytes = kVersionReplyMaxBytes;

    const auto reply = http_get(request);
    if (!reply) return version_result(0);
    if (reply.value().status < 200 || reply.value().status > 299) return version_result(0);
    const auto build = parse_version_reply(reply.value().body);
    if (!build) return version_result(0);
    debug_print("Download successful, available version is", *build);
    return version_result(*build);
}

}  // namespace

std::string version_file_path(std::string_view os_name, std::string_view machine_type) {
    if (os_name == kWindowsName) return "/software/brellix.version";
    if (os_name == kLinuxName) return "/software/brellix_linux.version";
    // Any machine type other than "x86_64", an unknown one included, gets the arm64 file on this
    // system.
    if (os_name == kMacOsName)
        return machine_type == "x86_64" ? "/software/brellix_darwin_x86_64.version"
                                        : "/software/brellix_darwin_arm64.version";
    return "/software/brellix_other.version";
}

std::optional<std::int64_t> parse_version_reply(std::string_view body) {
    std::size_t end = 0;
    while (end < body.size() && !is_line_break(body[end])) ++end;
    if (body.empty()) return std::nullopt;  // no line at all
    // For " 1234\r\nmore" the line ends at the carriage return, and stripping leaves "1234". A
    // body that begins with a line break gives an empty line; later lines are not searched.
    std::string_view line = body.substr(0, end);
    while (!line.empty() && is_latin1_blank(line.front())) line.remove_prefix(1);
    while (!line.empty() && is_latin1_blank(line.back())) line.remove_suffix(1);

    // What is left is read as Python's int() reads it.
    return parse_python_int(line);
}

UpdateCheckResult get_version(const UpdateCheckSettings& settings) {
    try {
        return get_version_unguarded(settings);
    } catch (...) {
        // Declared outside the inner try so that both of its outcomes can fill it for the result
        // below.
        std::string text;
        try {
            // Has to run inside the handler, where current_exception still refers to the failure
            // being reported.
            text = crash_report_text("get_version", std::current_exception());
            debug_print(text);
        } catch (...) {
            // Making the report or printing it can throw as well; this plain line then replaces
            // the text, so the second failure does not leave the function.
            text = "Crash in process get_version\n";
        }
        return UpdateCheckResult{std::string(update_check_kind::ERROR), 0, std::move(text)};
    }
}

}  // namespace brellix
