#pragma once
// How the program starts, from its command line. Only the first argument counts,
// compared in lower case: one ending in ".brx" is a data file to load after start
// (kept as typed), "--nostart" closes the main window after its first layout, and
// anything else (an empty text too) runs every argument as a batch import task.

#include <optional>
#include <string>
#include <vector>

namespace brellix {

struct StartMode {
    enum class Kind { main_window, batch };
    Kind kind = Kind::main_window;
    std::optional<std::string> start_file;  // main window: the data file to load
    bool nostart = false;                   // main window: close after the first layout
    std::vector<std::string> batch_tasks;   // batch: every argument, in order
};

// `arguments` are those after the program name.
StartMode choose_start_mode(const std::vector<std::string>& arguments);

}  // namespace brellix
