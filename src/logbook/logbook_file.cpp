/*
 * Turns logbook text into logs and logs back into text, keeping no state between calls. Reading is
 * all or nothing: the first log that fails ends the read, so the caller gets either the logs of
 * the whole array or an error and no logs. Writing keeps the order of the pointers it is given and
 * dereferences them unchecked, so none may be null.
 */
#include "logbook/logbook_file.h"

#include <exception>

#include "platform/json_reader.h"
#include "platform/json_writer.h"

namespace brellix {

Outcome<std::vector<LogEntry>> read_logbook_text(std::string_view text, std::string_view path_text) {
    using Result = Outcome<std::vector<LogEntry>>;
    nlohmann::ordered_json document;
    try {
        document = parse_json_text(text);
    } catch (const std::exception&) {
        return Result::failure("Failed to read " + std::string(path_text));
    }
    // Any other top-level value is no logbook; it is refused like an unreadable text.
    if (!document.is_array()) return Result::failure("Failed to read " + std::string(path_text));

    std::vector<LogEntry> logs;
    logs.reserve(document.size());
    for (std::size_t i = 0; i < document.size(); ++i) {
        // Positions count from 0: a bad second log is reported as index 1.
        const std::string prefix = "Failed to read log entry index " + std::to_string(i) + ": ";
        try {
            LogEntry entry;
            const LogReadResult read = read_from_json(entry, document[i]);
            if (!read.success) return Result::failure(prefix + read.failing_key);
            logs.push_back(std::move(entry));
        } catch (const std::exception&) {
            return Result::failure(prefix + "undefined error");
        }
    }
    return Result::success(std::move(logs));
}

std::string logbook_text(const std::vector<const LogEntry*>& logs) {
    std::string text;
    JsonTextWriter writer(text);
    writer.begin_array();
    for (const LogEntry* log : logs) writer.json_value(create_json_entry(*log));
    writer.end_array();
    return text;
}

}  // namespace brellix
