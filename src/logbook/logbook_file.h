#pragma once
// The logbook file as text: a one-line JSON array of stored logs, oldest first,
// written in the program's JSON text form (ASCII only, ", " and ": " separators).

#include <string>
#include <string_view>
#include <vector>

#include "logbook/log_entry.h"
#include "platform/outcome.h"

namespace brellix {

// The logs of a logbook text, in file order. A text that is not a JSON array
// fails with "Failed to read " + `path_text`; a log that cannot be read with
// "Failed to read log entry index " + its position + ": " + the failing key.
// A leading byte-order mark makes the text unreadable.
Outcome<std::vector<LogEntry>> read_logbook_text(std::string_view text, std::string_view path_text);

// The file text of `logs` (in the order given). Every log needs a date.
std::string logbook_text(const std::vector<const LogEntry*>& logs);

}  // namespace brellix
