/*
 * Turns the command line into a start mode, writes the help text and reads the display density
 * from its preference. The functions share no state and can be called in any order. Input that
 * fits no special form is not an error here: an unknown first argument means batch mode, and an
 * unusable density means none.
 */
#include "app/start_mode.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "batch/batch_task.h"
#include "platform/number_text.h"
#include "platform/real_bounds.h"
#include "platform/version.h"

namespace brellix::app {

namespace {
std::string lower_case(std::string_view text) {
    std::string lower(text);
    // The character goes in as unsigned char because std::tolower is undefined for negative
    // values, which bytes beyond ASCII can have as plain char.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}
}  // namespace

StartMode choose_start_mode(const std::vector<std::string>& arguments) {
    StartMode mode;
    if (arguments.empty()) return mode;
    // Only this copy is lowered: "Night.BRX" is recognised as a data file, yet start_file keeps
    // the spelling that a case-sensitive file system needs.
    const std::string first = lower_case(arguments.front());
    if (first.ends_with(".brx")) {
        mode.start_file = arguments.front();
    } else if (first == "--nostart") {
        mode.nostart = true;
    } else if (first == "--help" || first == "-h") {
        // Asked for by a user at a terminal, who waits for the answer; as a task it
        // would only be refused.
        mode.kind = StartMode::Kind::Help;
    } else {
        mode.kind = StartMode::Kind::Batch;
        // The first argument is handed on too, since it is itself a task.
        mode.batch_arguments = arguments;
    }
    return mode;
}

std::string help_text() {
    std::string text = "Brellix " + version::program_version() + "\n";
    text +=
        "Usage:\n"
        "  brellix [FILE.brx]      opens the main window, with the analysis data file FILE.brx loaded\n"
        "  brellix TASK [TASK...]  imports recordings unattended in the batch window, one task after another;\n"
        "                          no display is needed (without one the log shows only here); the exit status\n"
        "                          is 0 when every task completed, 2 for an argument that is no task, else 1\n"
        "  brellix --help | -h     shows this text\n";
    for (const std::string_view line : batch_task_syntax) text += std::string(line) + "\n";
    text += "  Example: brellix -import=f10k,path=/recordings/night,title=Night_scan,qth=Home\n";
    return text;
}

std::optional<double> display_density_from_scaling(std::string_view scaling) {
    if (scaling == "auto") return std::nullopt;
    const auto value = parse_real(scaling);
    // The test for a value must come first, as the range check reads it. "1.5" gives 1.5, while
    // "20" gives nothing because it is above 10.
    if (!value || !is_within(*value, kLeastDisplayDensity, kMostDisplayDensity)) return std::nullopt;
    return *value;
}

}  // namespace brellix::app
