// Runs the main window with an event handler that fails, and prints the text the
// crash report window shows, then closes that window.
#include <QTimer>
#include <iostream>
#include <stdexcept>

#include "app/widgets/main_func.h"
#include "app/widgets/main_window.h"
#include "app/widgets/preference_file.h"
#include "platform/widgets/crash_notifier.h"

namespace {
class CountingRadio : public brellix::app::RadioControl {
public:
    std::pair<bool, std::string> radio_shutdown() override {
        std::cout << "radio shut down\n";
        return {true, {}};
    }
};
}  // namespace

int main(int, char** argv) {
    using namespace brellix::app;
    auto preferences = open_preference_file("", "");
    CountingRadio radio;
    MainWindowRun run;
    run.services = [] {
        MainWindowServices services = default_window_services();
        services.minimum_late_startup = std::chrono::milliseconds(0);
        services.get_version = [] { return brellix::UpdateCheckResult{"VERSION", 0, {}}; };
        return services;
    };
    run.on_window = [](MainWindow& window) {
        QTimer::singleShot(50, &window, [] { throw std::runtime_error("forced failure in an event handler"); });
    };
    run.show_crash_report = [](const std::string& text) {
        brellix::crash_notifier::run(text, [](brellix::crash_notifier::CrashNotifierApp& notifier) {
            std::cout << "crash window:\n" << notifier.text() << "<end>\n";
            notifier.close();
        });
    };
    run_main_window(argv[0], StartMode{}, *preferences, radio, run);
    return 0;
}
