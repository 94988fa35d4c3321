// Runs the main window with an event handler that fails, and prints the text the
// crash report window shows, then closes that window.
#include <QTimer>
#include <iostream>
#include <stdexcept>

#include "app/fake_window_seams.h"
#include "app/widgets/main_func.h"
#include "app/widgets/main_window.h"
#include "app/widgets/crash_notifier.h"
#include "player/player_fakes.h"

namespace {
// Finds no stored value for any key and reports each write as done without keeping it, so a run
// neither depends on earlier settings nor leaves any behind.
class NoPreferences : public brellix::app::PreferenceStore {
public:
    std::optional<brellix::app::PrefValue> get(std::string_view) const override { return std::nullopt; }
    brellix::Status update(std::string_view, const brellix::app::PrefValue&) override { return brellix::succeeded(); }
    brellix::Status replace(const brellix::app::PrefValue&) override { return brellix::succeeded(); }
};

class CountingRadio : public brellix::test::FakeRadio {
public:
    // The printed line shows whether the radio was shut down, and whether that came before or
    // after the crash text.
    std::pair<bool, std::string> radio_shutdown() override {
        std::cout << "radio shut down\n";
        return {true, {}};
    }
};
}  // namespace

int main(int, char** argv) {
    using namespace brellix::app;
    NoPreferences preferences;
    CountingRadio radio;
    brellix::player::test::FakePanelRadio panel_radio;
    MainWindowRun run;
    run.services = [] {
        MainWindowServices services = default_window_services();
        services.minimum_late_startup = std::chrono::milliseconds(0);
        services.get_version = [] { return brellix::UpdateCheckResult{"VERSION", 0, {}}; };
        return services;
    };
    run.on_window = [](MainWindow& window) {
        // Throws from the event loop, 50 ms later, and not from on_window itself. With the window
        // as context object, Qt drops the call if the window is gone by then.
        QTimer::singleShot(50, &window, [] { throw std::runtime_error("forced failure in an event handler"); });
    };
    run.show_crash_report = [](const std::string& text) {
        brellix::crash_notifier::run(text, [](brellix::crash_notifier::CrashNotifierApp& notifier) {
            std::cout << "crash window:\n" << notifier.text() << "<end>\n";
            notifier.close();
        });
    };
    run_main_window(argv[0], StartMode{}, preferences, radio, panel_radio, run);
    // The exit code is 0 whenever run_main_window returns, so the printed text is what tells the
    // outcome.
    return 0;
}
