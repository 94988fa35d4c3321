/*
 * Turns a file's bytes into a JSON tree and back, reporting a failed read as an exception that
 * names the path.
 */
#include "platform/json_file.h"

#include <cerrno>
#include <stdexcept>
#include <string>
#include <system_error>

#include "platform/atomic_file.h"
#include "platform/json_writer.h"
#include "platform/regular_file.h"
#include "platform/unreadable_file.h"

namespace brellix {

namespace {

[[noreturn]] void throw_read_failure(const std::string& what, int reason) {
    // This reason has its own text; any other is taken as an errno value.
    if (reason == kNotARegularFile) throw std::runtime_error(what + ": " + open_failure_text(reason));
    throw std::system_error(reason, std::generic_category(), what);
}

}  // namespace

nlohmann::ordered_json read_json_file(const std::filesystem::path& path, JsonReadOptions options,
                                      std::uintmax_t max_bytes) {
    std::string content;
    if (const int reason = read_file_bytes(path, content, max_bytes); reason != 0) {
        // Whole MiB, rounded down: the default limit, 64 << 20 bytes, gives "(over 64 MiB)".
        const std::string limit = reason == EFBIG ? " (over " + std::to_string(max_bytes >> 20) + " MiB)" : "";
        throw_read_failure("cannot read " + path.string() + limit, reason);
    }
    return parse_json_text(content, options);
}

void write_json_file(const std::filesystem::path& path, const nlohmann::ordered_json& value, mode_t new_file_mode) {
    // The text is complete before the replacement starts, so an exception from json_text leaves
    // the file untouched.
    replace_file_atomically(path, json_text(value), new_file_mode);
}

}  // namespace brellix
