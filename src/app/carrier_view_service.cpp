/*
 * Passes carrier-view requests between the window and the generation tasks. attach_window() comes
 * first: it stores the window and creates the tasks, which call back into this object as their
 * host. create_generator() then gives those tasks an analysis, its storage and a generator.
 * Requests about tasks do nothing while tasks_ is null, whereas closing a view and the info box go
 * straight to the window. Small adapters translate popups, message boxes and the busy state
 * between the two sides' types.
 */
#include "app/carrier_view_service.h"

#include <stdexcept>

#include "carrierview/analysis_levels.h"
#include "carrierview/carrier_view_generator.h"
#include "carrierview/carrier_view_storage.h"
#include "platform/debug.h"

namespace brellix::app {

namespace {

// Lets the tasks drive a window popup through their own interface; a null popup is accepted and
// turns both calls into no-ops.
class PopupHandle final : public carrierview::ProgressHandle {
public:
    explicit PopupHandle(std::unique_ptr<ProgressPopup> popup) : popup_(std::move(popup)) {}
    void set_text(const std::string& text) override {
        if (popup_) popup_->set_text(text);
    }
    void close() override {
        if (popup_) popup_->close();
    }

private:
    std::unique_ptr<ProgressPopup> popup_;
};

// What the window keeps of the generator: the service's tasks decide when it is busy.
class GeneratorHandle final : public CarrierViewGenerator {
public:
    // tasks is held by reference, so the handle must not outlive the GenerationTasks that the
    // service owns.
    GeneratorHandle(std::shared_ptr<carrierview::Generator> generator, const carrierview::GenerationTasks& tasks)
        : generator_(std::move(generator)), tasks_(tasks) {}
    bool is_busy() const override { return tasks_.is_busy(); }
    void set_max_threads(int max_threads) override { generator_->set_max_threads(max_threads); }

private:
    std::shared_ptr<carrierview::Generator> generator_;
    const carrierview::GenerationTasks& tasks_;
};

}  // namespace

MessageBoxRequest message_box_request_of(const carrierview::BoxRequest& box) {
    MessageBoxRequest request;
    request.title = box.title;
    request.text = box.text;
    request.button1_text = box.button1_text;
    request.callback1 = box.action1;
    request.button2_text = box.button2_text;
    request.callback2 = box.action2;
    return request;
}

CarrierViewService::CarrierViewService() = default;

CarrierViewService::~CarrierViewService() = default;

void CarrierViewService::attach_window(CarrierViewWindow& window) {
    // Set before the tasks exist, because the host methods use window_ without a null check.
    window_ = &window;
    last_parameters_preference_ = window.parameters_preference();
    // The base is private, so the conversion has to happen in this member; std::make_unique has no
    // access to it.
    carrierview::TasksHost& host = *this;
    tasks_ = std::make_unique<carrierview::GenerationTasks>(host, carrierview::parameters_from_json(last_parameters_preference_));
}

std::vector<double> CarrierViewService::task_frequencies() const {
    return tasks_ ? tasks_->task_frequencies() : std::vector<double>{};
}

void CarrierViewService::remove_task(std::size_t index) {
    if (tasks_) tasks_->remove_task(index);
}

void CarrierViewService::cancel_running() {
    if (tasks_) tasks_->carrier_view_generator_callback_cancel();
}

void CarrierViewService::in_progress_message() {
    if (tasks_) tasks_->carrier_view_generator_in_progress_message();
}

void CarrierViewService::open_carrier_view(const std::string& key) {
    if (tasks_) tasks_->carrier_view_open(key);
}

void CarrierViewService::close_carrier_view() {
    if (window_) window_->close_carrier_view();
}

void CarrierViewService::show_carrier_info_box(bool show) {
    if (window_) window_->show_carrier_info_box(show);
}

void CarrierViewService::on_generate_carrier_view(double frequency_khz) {
    if (tasks_) tasks_->on_generate_carrier_view(frequency_khz);
}

void CarrierViewService::cancel_for_close() {
    if (tasks_) tasks_->carrier_view_generator_callback_cancel(true, true);
}

std::unique_ptr<CarrierViewGenerator> CarrierViewService::create_generator(SharedDataContainer data,
                                                                          const ViewGeometry* /*analysis_interface*/,
                                                                          nlohmann::ordered_json& storage) {
    // Only a window loads data files, and it attaches itself when it is made.
    if (!window_) throw std::logic_error("a carrier-view generator asked for before the window is attached");
    // Views that came with the sidecar and cannot be used go now, with a word to
    // the user, so the next save does not write them back.
    const std::vector<std::string> dropped = carrierview::drop_unusable_entries(storage);
    // Dropping comes before the generator is built, which thus gets the reduced storage. The user
    // sees one box with the messages joined by line breaks, while the debug output gets them one
    // by one.
    if (!dropped.empty()) {
        std::string text;
        for (const std::string& line : dropped) text += (text.empty() ? "" : "\n") + line;
        for (const std::string& line : dropped) debug_print(line);
        window_->message_box(message_box_request("Stored carrier views skipped", text));
    }
    // data is passed without a move because it is still needed below. The lambda keeps this and
    // reads window_ when called, so the service must outlive the generator's use of it.
    auto generator = std::make_shared<carrierview::Generator>(
        data, carrierview::levels_of(window_->overview_geometry()), storage,
        [this](double frequency_khz, UtcTime date) { return window_->frequency_offset_hz(frequency_khz, date); });
    // storage goes on as a pointer, so the caller's object has to stay in place while the tasks
    // work with it. generator is passed before the next line moves it away.
    tasks_->set_analysis(std::move(data), &storage, generator);
    return std::make_unique<GeneratorHandle>(std::move(generator), *tasks_);
}

void CarrierViewService::show_selection_dialog(const nlohmann::ordered_json& storage,
                                               const std::vector<double>& task_frequencies, bool carrierview_open,
                                               std::function<void(const CarrierViewChoice&)> callback) {
    // Holds the address of storage, not a copy: the caller keeps it alive while the dialog uses
    // this input.
    carrierview::SelectionInput input{&storage, task_frequencies, carrierview_open};
    window_->show_selection_dialog(std::move(input), [callback](const carrierview::SelectionAnswer& answer) {
        CarrierViewChoice choice;
        choice.command = answer.command;
        choice.key = answer.key;
        choice.index = answer.index;
        choice.message = message_box_request_of(answer.message);
        if (callback) callback(choice);
    });
}

std::optional<nlohmann::ordered_json> CarrierViewService::parameters_preference() const {
    if (!tasks_) return std::nullopt;
    // The comparison is between parsed parameters, not JSON text. Settings changed from A to B and
    // back to A therefore count as unchanged.
    const auto& last = tasks_->last_parameters();
    // Unchanged by this run: written back as it was read.
    if (!last || carrierview::parameters_from_json(last_parameters_preference_) == last) return std::nullopt;
    return carrierview::parameters_to_json(*last);
}

void CarrierViewService::message_box(carrierview::BoxRequest box) { window_->message_box(message_box_request_of(box)); }

std::unique_ptr<carrierview::ProgressHandle> CarrierViewService::progress_popup(const std::string& title,
                                                                               const std::string& text,
                                                                               std::function<void()> cancel) {
    // The window takes text, cancel, title; title and text are both strings, so a swap would
    // compile unnoticed.
    return std::make_unique<PopupHandle>(window_->load_popup(text, std::move(cancel), title));
}

}  // namespace brellix::app
