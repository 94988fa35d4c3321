// Every dialog of this folder closed again within 50 ms of opening, on the real
// timers of the event loop: nothing it started (focus retries, popups above it)
// reaches it after it has gone. Run under the sanitizers this shows no use of a
// closed dialog.

#include <QElapsedTimer>

#include "analysis/import_constants.h"
#include "dialogs/widgets/advanced_import_dialog.h"
#include "dialogs/widgets/analysis_menu_dialogs.h"
#include "dialogs/widgets/compensation_dialog.h"
#include "dialogs/widgets/contrast_dialog.h"
#include "dialogs/widgets/import_dialog.h"
#include "dialogs/widgets/manual_tuning_dialog.h"
#include "dialogs/widgets/method_config_dialog.h"
#include "dialogs/widgets/setup_dialog.h"
#include "platform/widgets/qt_scheduler.h"
#include "stations/qth_container.h"
#include "support/temp_dir.h"
#include "view/widgets/popup_stack.h"
#include "widget_test_support.h"

namespace brellix::dialogs {
namespace {

// A dialog host on real Qt timers. The hand-driven clock of the other tests fires nothing by
// itself, so it could not show a timer that goes off after its dialog has closed.
class RealTimeHost final : public DialogHost {
public:
    RealTimeHost() {
        window_.resize(1200, 800);
        // The stack is a child of the window, which deletes it; the plain pointer below owns
        // nothing.
        stack_ = new PopupStack(&window_);
        window_.show();
    }
    PopupStack& popups() override { return *stack_; }
    Scheduler& scheduler() override { return scheduler_; }
    void message_box(const std::string&, const std::string&) override {}

private:
    QWidget window_;
    PopupStack* stack_ = nullptr;
    // Declared last and therefore destroyed first, ahead of the window and the stack inside it.
    // The test empties the stack before it lets go of the host.
    QtScheduler scheduler_;
};

// Reports an empty device list, so the setup dialog can open its device popup without any sound
// hardware.
class NoDevices final : public AudioDeviceEnumerator {
public:
    void read_anew() override {}
    AudioDeviceList devices() override { return {}; }
};

// Keeps handling events until the time is up. processEvents returns early when nothing is waiting,
// so the loop, not the 5 ms limit, ensures the full duration.
void run_events_for(int milliseconds) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds) QApplication::processEvents(QEventLoop::AllEvents, 5);
}

TEST(QuickClose, EveryDialogClosedWithin50MsLeavesNothingRunning) {
    test::TempDir dir;
    QthContainer locations(dir / "qth.json");
    ASSERT_TRUE(locations.add_qth_entry("Home"));
    // The data the dialogs work on is declared outside the loop, so it outlives each host and the
    // popups on it.
    Json parameters = Json::object();
    Json f9k = *default_parameters_of("f9k");
    Json advanced = import_advanced_settings();
    ContrastInfo contrast{4.0, 18.0, 24.0};
    ManualTuningSetup tuning;
    tuning.frequency_khz_max = 1710.0;
    tuning.reference_frequencies_hz = {693000};
    const auto no_offsets = [](const auto&, const auto&, const auto&) { return std::optional<OffsetPair>(); };

    // Each entry pairs a name for the failure message with a function that opens one dialog. The
    // captures are references to the locals above, so the table must not leave this function.
    const std::vector<std::pair<const char*, std::function<void(DialogHost&)>>> openers = {
        {"import", [&](DialogHost& host) {
             show_import_dialog(host, {&locations, nullptr}, std::string("."), "f10k", parameters, nullptr, nullptr, "");
         }},
        {"method", [&](DialogHost& host) { show_method_config(host, "f9k", f9k, nullptr); }},
        {"advanced", [&](DialogHost& host) { show_advanced_import(host, advanced); }},
        {"selection", [&](DialogHost& host) { show_analysis_selection(host, {"analysis_10k"}, std::nullopt, nullptr); }},
        {"options", [&](DialogHost& host) { show_more_options(host, nullptr, true, true); }},
        {"contrast", [&](DialogHost& host) {
             // The explicit return type matters: without it the lambda would return a copy of
             // contrast and not a reference to it.
             show_contrast_settings(host, [&]() -> ContrastInfo& { return contrast; }, nullptr, nullptr);
         }},
        {"tuning", [&](DialogHost& host) { show_manual_tuning(host, tuning, nullptr, nullptr); }},
        {"compensation", [&](DialogHost& host) { show_compensation(host, no_offsets, nullptr, true, "Passive", "BUILTIN"); }},
        {"setup", [&](DialogHost& host) {
             // This accessor answers each request with a null Json, so the dialog must open even
             // when no setting is known.
             SetupDialog* setup = show_setup_dialog(host, [](std::string_view, const auto&) { return Json(); },
                                                    std::make_shared<NoDevices>());
             setup->on_button_sounddevice();  // the device list above it
         }},
    };
    for (const auto& [name, open] : openers) {
        SCOPED_TRACE(name);
        auto host = std::make_unique<RealTimeHost>();
        open(*host);
        // Long enough for the dialog to start its work, yet well short of 50 ms, so that it is
        // closed with steps still waiting.
        run_events_for(20);
        while (!host->popups().empty()) host->popups().dismiss(host->popups().topmost());
        test::settle();
        // Timers the dialog started would have fired by now.
        run_events_for(150);
        // The host stays alive during the wait above, so a late timer still finds its scheduler
        // and window in place and has the chance to fire.
        host.reset();
        test::settle();
    }
}

}  // namespace
}  // namespace brellix::dialogs
