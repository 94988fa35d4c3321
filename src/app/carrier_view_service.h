#pragma once
// The window's carrier views: generation tasks, the configuration dialog, the
// list of stored views and the opening of a stored view, behind the window's
// CarrierViews seam. The service keeps the rules; the window lends it what it
// draws and shows (CarrierViewWindow).

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/message_box_queue.h"
#include "app/progress_popup.h"
#include "app/window_seams.h"
#include "carrierview/generation_tasks.h"
#include "carrierview/selection_model.h"

namespace brellix {
class AnalysisInterface10kLowRes;
}

namespace brellix::app {

// What the service needs of the window.
class CarrierViewWindow {
public:
    virtual ~CarrierViewWindow() = default;
    // The preference carrier_view_parameters as the window read it.
    virtual nlohmann::ordered_json parameters_preference() = 0;
    virtual Scheduler& scheduler() = 0;
    virtual void message_box(MessageBoxRequest request) = 0;
    virtual std::unique_ptr<ProgressPopup> load_popup(const std::string& text, std::function<void()> cancel_callback,
                                                      const std::string& title) = 0;
    virtual void set_status_bar_task_text(const std::string& text) = 0;
    virtual void stop_player() = 0;
    virtual void save_sidecar() = 0;
    virtual double frequency_offset_hz(double frequency_khz, UtcTime date) = 0;
    virtual std::pair<std::optional<UtcTime>, std::optional<UtcTime>> time_marks() = 0;
    // The overview's geometry of the active analysis (contrast and channel levels).
    virtual std::shared_ptr<AnalysisInterface10kLowRes> overview_geometry() = 0;
    virtual void show_configuration_dialog(carrierview::ConfigurationInput input,
                                           std::function<void(const carrierview::ConfigurationAnswer&)> callback) = 0;
    virtual void show_selection_dialog(carrierview::SelectionInput input,
                                       std::function<void(const carrierview::SelectionAnswer&)> callback) = 0;
    // Shows the stored view in place of the overview, and back.
    virtual void show_carrier_view(const std::string& key, std::shared_ptr<carrierview::CarrierViewPictures> pictures,
                                   const carrierview::StoredView& view) = 0;
    virtual void close_carrier_view() = 0;
    virtual void show_carrier_info_box(bool show) = 0;
    // The window's close, asked for again.
    virtual void request_close() = 0;
};

// Does nothing until the window is attached, which the window does when it is
// made; only then can a data file load and ask for a generator.
class CarrierViewService final : public CarrierViews, private carrierview::TasksHost {
public:
    CarrierViewService();
    ~CarrierViewService() override;

    // ---- the seam ----
    std::unique_ptr<CarrierViewGenerator> create_generator(SharedDataContainer data, const ViewGeometry* analysis_interface,
                                                           nlohmann::ordered_json& storage) override;
    void show_selection_dialog(const nlohmann::ordered_json& storage, const std::vector<double>& task_frequencies,
                               bool carrierview_open, std::function<void(const CarrierViewChoice&)> callback) override;
    std::vector<double> task_frequencies() const override;
    bool first_task_running() const override { return background_task_running(); }
    bool background_task_running() const override { return tasks_ && tasks_->background_task_running(); }
    void remove_task(std::size_t index) override;
    void cancel_running() override;
    void in_progress_message() override;
    void open_carrier_view(const std::string& key) override;
    void close_carrier_view() override;
    void show_carrier_info_box(bool show) override;
    void attach_window(CarrierViewWindow& window) override;
    void on_generate_carrier_view(double frequency_khz) override;
    bool is_busy() const override { return tasks_ && tasks_->is_busy(); }
    void cancel_for_close() override;
    std::optional<nlohmann::ordered_json> parameters_preference() const override;

private:
    // TasksHost (only called once the window is attached)
    Scheduler& scheduler() override { return window_->scheduler(); }
    void message_box(carrierview::BoxRequest box) override;
    std::unique_ptr<carrierview::ProgressHandle> progress_popup(const std::string& title, const std::string& text,
                                                                std::function<void()> cancel) override;
    void set_status_bar_task_text(const std::string& text) override { window_->set_status_bar_task_text(text); }
    void stop_player() override { window_->stop_player(); }
    void save_sidecar() override { window_->save_sidecar(); }
    double frequency_offset_hz(double frequency_khz, UtcTime date) override {
        return window_->frequency_offset_hz(frequency_khz, date);
    }
    std::pair<std::optional<UtcTime>, std::optional<UtcTime>> time_marks() override { return window_->time_marks(); }
    void show_configuration_dialog(carrierview::ConfigurationInput input,
                                   std::function<void(const carrierview::ConfigurationAnswer&)> callback) override {
        window_->show_configuration_dialog(std::move(input), std::move(callback));
    }
    void show_carrier_view(const std::string& key, std::shared_ptr<carrierview::CarrierViewPictures> pictures,
                           const carrierview::StoredView& view) override {
        window_->show_carrier_view(key, std::move(pictures), view);
    }
    void request_close() override { window_->request_close(); }

    CarrierViewWindow* window_ = nullptr;
    nlohmann::ordered_json last_parameters_preference_;
    std::unique_ptr<carrierview::GenerationTasks> tasks_;
};

// The box of the list's "MESSAGE" as the window's message boxes take it.
MessageBoxRequest message_box_request_of(const carrierview::BoxRequest& box);

}  // namespace brellix::app
