#pragma once
// How the program starts, decided once from the command line: the main window
// (possibly with an analysis data file to load, or closing right after its first
// layout), batch mode with every argument as a task, or the help text ("--help",
// "-h"). Only the first argument counts, compared in lower case.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brellix::app {

struct StartMode {
    // Help: the text of help_text() on standard output, and nothing else.
    enum class Kind { MainWindow, Batch, Help };
    Kind kind = Kind::MainWindow;
    // Main window: the data file named first, exactly as typed.
    std::optional<std::string> start_file;
    // Main window: close right after the first layout.
    bool nostart = false;
    // Batch: all arguments after the program name.
    std::vector<std::string> batch_arguments;
};

// `arguments` are those after the program name.
StartMode choose_start_mode(const std::vector<std::string>& arguments);

// How to start the program: its start forms and the syntax of an import task
// (the lines the batch log shows after a command that is no task), lines ended by
// line breaks.
std::string help_text();

// The display density a `scaling` preference asks for: nothing for "auto" or a
// text that is no number from kLeastDisplayDensity to kMostDisplayDensity (the
// toolkit's own density then stays). Setup offers 0.8 to 2.5; a density beyond
// 10 would size every widget beyond what any screen shows.
inline constexpr double kLeastDisplayDensity = 0.1;
inline constexpr double kMostDisplayDensity = 10.0;
std::optional<double> display_density_from_scaling(std::string_view scaling);

}  // namespace brellix::app
