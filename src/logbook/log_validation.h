#pragma once
// The log editor's check of its form: the inputs in a fixed order, each value
// written into the editor's own copy of the log as soon as it is read, stopping
// at the first value that fails with that value's message. The order is what the
// user sees: several errors come one at a time, date first, MWLIST checks last.

#include <functional>
#include <optional>
#include <string>

#include "logbook/log_editor_form.h"
#include "platform/outcome.h"

namespace brellix {

class QthContainer;

// Whether the country and language tables hold a code; a table that cannot be
// loaded gives its load message.
struct LogCodeTables {
    std::function<Outcome<bool>(const std::string& itu_code)> has_country;
    std::function<Outcome<bool>(const std::string& alpha3b)> has_language;
};
// The program's tables from the resources folder.
LogCodeTables program_code_tables();

struct LogValidationContext {
    QthContainer& qth_container;
    LogCodeTables tables;
    // The folder of the player's recordings (asked only for a clip taken with "Last").
    std::function<std::string()> recording_path;
};

// Nothing when every step passed; else the message of the first failing step.
std::optional<std::string> validate_input(LogEditorState& state, const LogValidationContext& context);

// The longest public details MWLIST takes, in characters.
inline constexpr std::size_t kMwlistDetailsLimit = 136;

}  // namespace brellix
