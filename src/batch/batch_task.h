#pragma once
// One batch import task from the command line, such as
//     -import=f10k,path=/recordings/night,title=Night_scan,qth=Home
// turned into the import parameter set for the import engine, with the lines the
// batch log shows for it.
//
// The set is built in layers, later ones winning: the stored advanced settings
// (or the defaults), the method code, the method's defaults, the settings the
// import dialogs last kept for the method, the task's options in order, and
// `qth_name` "not set" when no known location was named. A stored setting that
// breaks the rule a typed one keeps falls back to the method's default, with a
// line in the log. A task without a path still gives its set (the batch loop
// refuses it, other callers add the path).

#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace brellix {

struct QthEntry;

// The refusal of a task that names no recordings.
inline constexpr std::string_view batch_task_without_path = "no path given: add path=FOLDER or path=RECORDING to the task";

// The task syntax, logged after a command that is no import task.
inline constexpr std::string_view batch_task_syntax[] = {
    "  Task syntax: -import=METHOD[,path=P][,title=T][,file_suffix=S][,measurements_per_minute=N][,calibration=C]"
    "[,qth=NAME]",
    "    one task per argument; METHOD: f10k, f9k, fmw, f5k, f1k or ffm; C: off, passive, known_1:HZ:DEVIATION or "
    "known_2:HZ1:HZ2",
};

// A receiving location by name (letter case ignored), or null.
using LocationLookup = std::function<const QthEntry*(std::string_view name)>;

struct BatchTask {
    // The lines to log, in order, one entry each: every option as given (after
    // four blanks) and, for a refused task, the reason last.
    std::vector<std::string> log_lines;
    // The command is no import task at all (a typo, "--help").
    bool illegal_command = false;
    // The import parameter set; none when the task is refused or failed.
    std::optional<nlohmann::ordered_json> configuration;
    // A failure that is no refusal, after the lines logged up to it; the
    // caller's crash guard reports it.
    std::exception_ptr failure;
};

// `stored_import_parameters` is the preference "import_parameters" (none when not
// stored).
BatchTask parse_batch_task(std::string_view task, const std::optional<nlohmann::ordered_json>& stored_import_parameters,
                           const LocationLookup& find_location);

}  // namespace brellix
