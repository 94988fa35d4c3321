/*
 * Runs carrier-view generations for the window, from the configuration dialog to the finished
 * view. A request passes the size check, waits for a one-shot timer, starts the engine and is
 * polled by a timer that renews itself until a final result arrives. Background requests queue up,
 * and `current_` holds a copy of the one running, which stays at the front of the queue.
 * Cancelling and opening a view also go through timers, so they finish after the call returns. The
 * callbacks capture this object, which must still exist when they run.
 */
#include "carrierview/generation_tasks.h"

#include <cmath>

#include "carrierview/carrier_view_texts.h"
#include "carrierview/view_size.h"

namespace brellix::carrierview {

GenerationTasks::GenerationTasks(TasksHost& host, std::optional<CarrierViewParameters> last_parameters)
    : host_(host), last_parameters_(last_parameters) {}

GenerationTasks::~GenerationTasks() {
    // No worker outlives the window.
    if (running_) running_->cancel();
}

void GenerationTasks::set_analysis(SharedDataContainer data, nlohmann::ordered_json* storage,
                                   std::shared_ptr<GenerationEngine> engine) {
    // Compared before `data_` is replaced: a remembered range belongs to the recordings it was
    // chosen for, while setting the same data again keeps it. The last parameters survive either
    // way.
    if (data != data_) last_time_range_.reset();
    data_ = std::move(data);
    storage_ = storage;
    engine_ = std::move(engine);
}

// ---- the dialog and the requests ----

void GenerationTasks::on_generate_carrier_view(double frequency_khz) {
    if (!data_) return;
    ConfigurationInput input;
    input.frequency_khz = frequency_khz;
    input.data = data_;
    input.storage = storage_;
    // Values that are not among the dialog's choices (zeros on a first run) become its defaults.
    input.parameters = last_parameters_.value_or(CarrierViewParameters{});
    // Both marks are needed to set the range; one alone is ignored in favour of the last range
    // used and, failing that, the span of the data.
    const auto [mark_start, mark_end] = host_.time_marks();
    if (mark_start && mark_end)
        input.time_range = {*mark_start, *mark_end};
    else if (last_time_range_)
        input.time_range = *last_time_range_;
    else
        input.time_range = {data_->date_begin.value_or(UtcTime{}), data_->date_end.value_or(UtcTime{})};
    input.background_only = background_task_running();
    host_.show_configuration_dialog(std::move(input),
                                    [this](const ConfigurationAnswer& answer) { carrier_view_generator_callback(answer); });
}

void GenerationTasks::carrier_view_generator_callback(const ConfigurationAnswer& answer) {
    if (answer.command == "GENERATE")
        size_checked_start(answer.request);
    else if (answer.command == "EXISTING")
        carrier_view_open(answer.key);
    else if (answer.command == "MESSAGE")
        host_.message_box(box_request("Error", answer.text));
}

void GenerationTasks::size_checked_start(const CarrierViewRequest& request) {
    const std::string key = carrier_view_key(request.frequency_khz, request.parameters, request.time_range);
    // A key already in the storage skips the size estimate, and so does missing data, which the
    // estimate would dereference.
    if (!data_ || (storage_ && storage_->is_object() && storage_->contains(key))) {
        on_carrier_view_generator(request);
        return;
    }
    const ViewSizeCheck check = check_view_size(estimate_view_size(*data_, request));
    switch (check.verdict) {
        case ViewSizeCheck::Verdict::fine: on_carrier_view_generator(request); return;
        case ViewSizeCheck::Verdict::refuse: host_.message_box(box_request("Error", check.text)); return;
        case ViewSizeCheck::Verdict::warn: {
            BoxRequest box = box_request("Large carrier view", check.text, "Cancel");
            box.button2_text = "Generate";
            box.action2 = [this, request] { on_carrier_view_generator(request); };
            host_.message_box(std::move(box));
            return;
        }
    }
}

void GenerationTasks::on_carrier_view_generator(const CarrierViewRequest& request) {
    if (!request.background) {
        host_.stop_player();
        popup_ = host_.progress_popup("Carrier View Generation for " + number_text(request.frequency_khz) + " kHz",
                                      "Processing...", [this] { carrier_view_generator_callback_cancel(); });
    }
    // The engine starts in the timer's callback, not here. Until then a foreground request counts
    // as busy, and cancel2 can still withdraw it through `start_timer_`.
    ScheduledTimer timer = host_.scheduler().one_shot(step_delay, [this, request] { generator1(request); });
    if (!request.background) {
        start_timer_ = std::move(timer);
        return;
    }
    // Several background requests can await their start at once, so each has its own timer; those
    // that have ended are removed before another joins.
    std::erase_if(background_start_timers_, [](const ScheduledTimer& t) { return !t.active(); });
    background_start_timers_.push_back(std::move(timer));
}

void GenerationTasks::generator1(const CarrierViewRequest& request) {
    last_parameters_ = request.parameters;
    last_time_range_ = request.time_range;
    if (request.background) {
        task_list_.push_back(request);
        start_background();
        return;
    }
    if (!engine_) {
        close_popup();
        return;
    }
    running_ = engine_;
    running_->start(request);
    // Must precede the first poll, which would otherwise estimate from the start time of the
    // previous generation.
    progress_.reset();
    poll();
}

void GenerationTasks::start_background() {
    if (current_) {
        // The request waits in the queue behind the one running.
        return;
    }
    if (task_list_.empty() || !engine_) return;
    // A copy: the request stays in the queue until next_background removes it, so task_frequencies
    // lists it as well.
    current_ = task_list_.front();
    running_ = engine_;
    running_->start(*current_);
    progress_.reset();
    poll();
}

void GenerationTasks::poll() {
    if (!running_) return;
    const PollResult result = running_->poll_result();
    // Cleared on each poll, so a final result leaves no progress text behind; on_wait writes a new
    // one.
    host_.set_status_bar_task_text("");
    if (result.kind == PollResult::Kind::WAIT) {
        on_wait(result.fraction);
        poll_timer_ = host_.scheduler().one_shot(poll_interval, [this] { poll(); });
        return;
    }
    on_final(result);
}

void GenerationTasks::on_wait(double fraction) {
    const std::string text = progress_.update(fraction, host_.scheduler().now());
    if (popup_) popup_->set_text("Processing... " + text);
    if (text.empty())
        host_.set_status_bar_task_text("Preparing carrier view generation...");
    else if (current_)
        host_.set_status_bar_task_text("Carrier view " + number_text(current_->frequency_khz) + " kHz: " + text);
}

void GenerationTasks::on_final(const PollResult& result) {
    using Kind = PollResult::Kind;
    poll_timer_.cancel();
    switch (result.kind) {
        case Kind::DONE:
        case Kind::DONE_FROMSTORAGE: {
            if (result.kind == Kind::DONE) host_.save_sidecar();
            // `current_` tells a background result from a foreground one: the first asks the user
            // before opening the view, the second opens it at once.
            if (current_) {
                const std::string frequency = number_text(current_->frequency_khz);
                BoxRequest box = box_request("Carrier view generation complete",
                                             "The carrier view generation for " + frequency + "kHz is ready to be viewed.",
                                             "View later");
                box.button2_text = "View now";
                box.action2 = [this, key = result.key] { carrier_view_open(key); };
                host_.message_box(std::move(box));
                next_background();
            } else {
                carrier_view_open(result.key);
                close_popup();
            }
            return;
        }
        case Kind::ERROR:
        case Kind::EMPTY: {
            close_popup();
            host_.message_box(box_request(result.kind == Kind::ERROR ? "Carrier view generation failed" : "Error",
                                          result.text));
            next_background();
            return;
        }
        // Does not advance the queue; cancel2 does that after cancelling. WAIT cannot arrive here,
        // as poll handles it first.
        case Kind::QUITTING:
        case Kind::WAIT: close_popup(); return;
    }
}

void GenerationTasks::next_background() {
    if (!current_) return;
    // The order matters: start_background returns at once while `current_` is set, and it takes
    // the front, so the finished request must be popped first. With A and B queued and A done, A
    // goes and B starts.
    current_.reset();
    if (!task_list_.empty()) task_list_.pop_front();
    if (!task_list_.empty()) start_background();
}

void GenerationTasks::close_popup() {
    if (popup_) popup_->close();
    popup_.reset();
}

// ---- cancelling ----

void GenerationTasks::carrier_view_generator_callback_cancel(bool close_request, bool abort_all) {
    aborting_popup_ = host_.progress_popup("", "Aborting carrier view generation...", {});
    cancel_timer_ = host_.scheduler().one_shot(step_delay, [this, close_request, abort_all] { cancel2(close_request, abort_all); });
}

// Has three endings: a close request goes to the host and leaves the queue alone, abort_all
// empties the queue, and otherwise only the current request is dropped and the next one starts.
void GenerationTasks::cancel2(bool close_request, bool abort_all) {
    // A request still waiting for its start goes with the generation.
    if (start_timer_.active()) {
        start_timer_.cancel();
        // This request has not reached the engine, so no final result would close its popup.
        close_popup();
    }
    if (running_) running_->cancel();
    if (aborting_popup_) aborting_popup_->close();
    aborting_popup_.reset();
    if (close_request) {
        host_.request_close();
    } else if (abort_all) {
        task_list_.clear();
        current_.reset();
        host_.set_status_bar_task_text("");
    } else {
        next_background();
    }
}

void GenerationTasks::carrier_view_generator_in_progress_message() {
    BoxRequest box = box_request("Background generation in progress",
                                 "Wait until background generation completes." +
                                     remaining_time_sentence(progress_.estimate_seconds()),
                                 "Dismiss");
    box.button2_text = "Abort carrier view generation";
    box.action2 = [this] { carrier_view_generator_callback_cancel(false, true); };
    host_.message_box(std::move(box));
}

// The timer covers the gap between a foreground request and the engine's start, when the engine
// does not yet know of it.
bool GenerationTasks::is_busy() const { return (running_ && running_->is_busy()) || start_timer_.active(); }

std::vector<double> GenerationTasks::task_frequencies() const {
    std::vector<double> frequencies;
    for (const CarrierViewRequest& request : task_list_) frequencies.push_back(request.frequency_khz);
    return frequencies;
}

void GenerationTasks::remove_task(std::size_t index) {
    // While a background generation runs, index 0 is that generation and must stay, since
    // next_background pops the front when it ends. With A running and B waiting, index 1 removes
    // B.
    if (index >= task_list_.size() || (index == 0 && current_)) return;
    task_list_.erase(task_list_.begin() + static_cast<std::ptrdiff_t>(index));
}

// ---- stored views ----

void GenerationTasks::carrier_view_open(const std::string& key) {
    loading_popup_ = host_.progress_popup("Carrier View", "Loading carrier view...", {});
    open_timer_ = host_.scheduler().one_shot(step_delay, [this, key] {
        // Holds a reference of its own, so the engine lives through the call even if `engine_` is
        // replaced meanwhile.
        std::shared_ptr<GenerationEngine> engine = engine_;
        Outcome<std::shared_ptr<CarrierViewPictures>> pictures =
            engine ? engine->get_image_table(key, base_frequency_zoom)
                   : Outcome<std::shared_ptr<CarrierViewPictures>>::failure("No data file is loaded.");
        std::optional<StoredView> view;
        // The contains test has to come first, because operator[] on a non-const JSON object would
        // insert a null member for an absent key.
        if (pictures && storage_ && storage_->is_object() && storage_->contains(key)) {
            auto checked = check_storage_entry(key, (*storage_)[key]);
            if (checked) view = std::move(checked).value();
        }
        if (pictures && view) host_.show_carrier_view(key, pictures.value(), *view);
        if (loading_popup_) loading_popup_->close();
        loading_popup_.reset();
        if (!pictures || !view)
            host_.message_box(box_request("Error", pictures ? "The carrier view is not stored." : pictures.message()));
    });
}

}  // namespace brellix::carrierview
