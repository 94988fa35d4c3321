#pragma once
// An import started from the main window: after the import dialog's answer the
// progress popup opens, the import starts 0.1 s later and is polled once a
// second until it ends. Its four ends: the new data file is loaded as the Load
// button loads one, the user cancelled, the start was refused (a message box),
// or a worker failed, which ends the program through the window's emergency
// shut-down. A report image that could not be drawn after a complete import is
// only a message: the data file is loaded all the same.

#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "analysis/import_run.h"
#include "app/import_progress.h"
#include "app/message_box_queue.h"
#include "app/progress_popup.h"
#include "platform/outcome.h"
#include "platform/scheduler.h"

namespace brellix::app {

// What the flow needs of the window.
class ImportFlowHost {
public:
    virtual ~ImportFlowHost() = default;
    virtual std::unique_ptr<ProgressPopup> load_popup(const std::string& text, std::function<void()> cancel_callback,
                                                      const std::string& title) = 0;
    virtual void message_box(MessageBoxRequest request) = 0;
    // Loads a data file as the Load button does (access checks included).
    virtual void load_callback(const std::string& path) = 0;
    virtual void emergency_shutdown(const std::string& crash_report) = 0;
};

class ImportFlow {
public:
    ImportFlow(Scheduler& scheduler, ImportFlowHost& host, ImportRunFactory make_import);
    // A running import is cancelled: no worker outlives the window.
    ~ImportFlow();
    ImportFlow(const ImportFlow&) = delete;
    ImportFlow& operator=(const ImportFlow&) = delete;

    // The confirmed configuration of the import dialog: the popup opens 0.1 s
    // later, the import starts 0.1 s after that.
    void start(nlohmann::ordered_json configuration, int max_threads);

    // The popup's "Cancel". A press before the import exists is kept and honoured
    // when it would start; pressing twice is pressing once.
    void do_import_cancel();

    // From the dialog's answer until the popup closes.
    bool running() const { return running_; }
    const ImportProgress& progress() const { return progress_; }
    ProgressPopup* popup() const { return popup_.get(); }

    static constexpr std::chrono::milliseconds step_delay{100};
    static constexpr std::chrono::milliseconds poll_interval{1000};

private:
    void import_start();
    void do_import1();
    void do_import2();
    void end();
    void show_import_error(const std::string& message);

    Scheduler& scheduler_;
    ImportFlowHost& host_;
    ImportRunFactory make_import_;
    nlohmann::ordered_json configuration_;
    int max_threads_ = 0;
    // Kept after a cancel or a refused start until the next import replaces it.
    std::unique_ptr<ImportRun> import_;
    std::unique_ptr<ProgressPopup> popup_;
    ImportProgress progress_;
    ScheduledTimer timer_;
    bool running_ = false;
    bool cancel_requested_ = false;
};

}  // namespace brellix::app
