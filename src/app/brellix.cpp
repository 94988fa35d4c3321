// Entry point of the program.
#include <iostream>
#include <string>
#include <vector>

#include <QApplication>

#include "app/start_mode.h"
#include "batch/widgets/batch_window.h"
#include "platform/preferences_store.h"
#include "platform/program_end.h"
#include "platform/version.h"

namespace {

// Qt sees only the program name: the arguments are the program's own (batch
// tasks, "--nostart") and Qt must react to none of them.
int run_batch_mode(const char* program, const brellix::PreferencesStore& preferences,
                   std::vector<std::string> tasks) {
    int qt_argc = 1;
    char* qt_argv[] = {const_cast<char*>(program), nullptr};
    QApplication application(qt_argc, qt_argv);
    brellix::run_batch_processor(preferences, std::move(tasks));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const brellix::StartMode mode = brellix::choose_start_mode(arguments);
    const brellix::PreferencesStore preferences = brellix::PreferencesStore::open_default();
    if (!preferences.opening_problem().empty()) std::cerr << preferences.opening_problem() << "\n";

    int exit_code = 0;
    if (mode.kind == brellix::StartMode::Kind::batch) {
        exit_code = run_batch_mode(argv[0], preferences, mode.batch_tasks);
    } else {
        std::cout << "Brellix " << brellix::version::program_version() << "\n";
    }
    // Every worker stops and is joined before the statics go.
    return brellix::end_program(exit_code);
}
