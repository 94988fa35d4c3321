/*
 * Runs an import as a chain of timer steps: start() leads to import_start(), which opens the
 * popup, then to do_import1(), which creates and starts the run, then to do_import2(), which polls
 * it. Each step arms the one timer for the next, and the chain stops where a step arms nothing.
 * Every outcome passes through end(), which closes the popup.
 */
#include "app/import_flow.h"

#include <utility>

#include "platform/debug.h"

namespace brellix::app {

ImportFlow::ImportFlow(Scheduler& scheduler, ImportFlowHost& host, ImportRunFactory make_import)
    : scheduler_(scheduler), host_(host), make_import_(std::move(make_import)) {}

ImportFlow::~ImportFlow() {
    // The timer callbacks hold `this`, so none may fire after destruction.
    timer_.cancel();
    // import_ can outlive its run, so running_ decides whether there is anything to cancel.
    if (running_ && import_) import_->cancel();
}

void ImportFlow::start(nlohmann::ordered_json configuration, int max_threads) {
    configuration_ = std::move(configuration);
    max_threads_ = max_threads;
    running_ = true;
    cancel_requested_ = false;
    timer_ = scheduler_.one_shot(step_delay, [this] { import_start(); });
}

void ImportFlow::import_start() {
    const std::string source = import_source_text(configuration_.value("import_path", nlohmann::ordered_json()));
    popup_ = host_.load_popup("Preparing import...", [this] { do_import_cancel(); }, "Importing " + source);
    timer_ = scheduler_.one_shot(step_delay, [this] { do_import1(); });
}

void ImportFlow::do_import_cancel() {
    if (!running_) return;
    if (!import_) {
        // The import does not exist yet: it is not started at all.
        cancel_requested_ = true;
        return;
    }
    import_->cancel();
}

void ImportFlow::do_import1() {
    // A cancel pressed before this import existed ends it here, quietly.
    import_.reset();
    if (cancel_requested_) {
        end();
        return;
    }
    // The configuration is given away here; import_start() has already taken the title's source
    // text from it.
    import_ = make_import_(std::move(configuration_), max_threads_);
    const Status started = import_->start();
    if (!started) {
        // The popup is closed before the message box is asked for.
        end();
        show_import_error(started.message());
        return;
    }
    progress_.reset();
    timer_ = scheduler_.one_shot(poll_interval, [this] { do_import2(); });
}

void ImportFlow::do_import2() {
    const PollResult result = import_->poll_result();
    switch (result.state) {
        case PollState::WAIT:
            // While the recordings are checked the popup keeps saying so.
            if (!result.preparing) popup_->set_text(progress_.label(result.fraction, scheduler_.now()));
            // The timer fires once, so only a waiting poll brings another; the other states leave
            // it unarmed.
            timer_ = scheduler_.one_shot(poll_interval, [this] { do_import2(); });
            return;
        case PollState::ERROR:
            end();
            if (result.start_refused) {
                show_import_error(result.text);
                return;
            }
            debug_print("Import failed:", result.text);
            host_.emergency_shutdown(result.text);
            return;
        case PollState::DONE: {
            // The popup is still open while the data file loads; with running_ already false, a
            // press on its "Cancel" does nothing.
            import_.reset();
            running_ = false;
            // The loading popup opens before the import's popup closes.
            host_.load_callback(result.data_file_path);
            end();
            if (result.warning) host_.message_box(message_box_request("Image creation error", *result.warning));
            return;
        }
        case PollState::QUITTING: end(); return;
    }
}

// Also called before any popup trouble can arise from an empty pointer: popup_ is tested first, so
// a second call changes nothing.
void ImportFlow::end() {
    running_ = false;
    timer_.cancel();
    if (popup_) popup_->close();
    popup_.reset();
}

void ImportFlow::show_import_error(const std::string& message) {
    host_.message_box(message_box_request("Import Error", message, "Abort"));
}

}  // namespace brellix::app
