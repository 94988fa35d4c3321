#pragma once
// The program's start: opens the preferences, applies the display scaling,
// chooses the start mode and runs it; a failure escaping the main window ends in
// the crash report window.

#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "app/main_window_preferences.h"
#include "app/start_mode.h"
#include "app/window_seams.h"
#include "player/panel_interfaces.h"

namespace brellix::app {

class MainWindow;
struct MainWindowServices;

// `arguments` are those after the program name; returns the exit status.
int main_func(const std::string& program_path, const std::vector<std::string>& arguments);

// The crash text of a failure: its report lines, each ended by a line break.
std::string crash_text(std::exception_ptr failure);

// The services of a real run: system opener, crash window, resources beside the
// program, this build's version.
MainWindowServices default_window_services();

// What the start and tests change in a main-window run.
struct MainWindowRun {
    // Runs once the application is made: the toolkit's display connection stands.
    std::function<void()> on_application;
    std::function<MainWindowServices()> services;
    // Runs after the window is made, before it is shown.
    std::function<void(MainWindow&)> on_window;
    std::function<void(const std::string&)> show_crash_report;
};

// The main-window start mode: application, window with the player panel beside
// the image, event loop, receiver shut-down; any failure in there goes to the
// crash report with the receiver shut down first. `panel_radio` is the same
// receiver's setters that the player panel calls itself.
void run_main_window(const std::string& program_path, const StartMode& mode, PreferenceStore& preferences,
                     RadioControl& radio, player::PanelRadio& panel_radio, const MainWindowRun& run = {});

// The batch start mode: the import tasks run in the batch window until it
// closes; returns the exit status (0 only when every task completed).
int run_batch_mode(const std::string& program_path, const PreferenceStore& preferences,
                    std::vector<std::string> tasks);

}  // namespace brellix::app
