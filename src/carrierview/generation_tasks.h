#pragma once
// The window's side of carrier-view generation: from the configuration dialog to
// a running generation and its end. A generation runs in the foreground, behind a
// progress popup with "Cancel", or in the background as one entry of a
// first-in-first-out queue whose requests run one after another while the user
// works on. One chain of polls, every 1.0 s, follows each generation and turns
// its results into progress texts, an opened view, a completion box or the start
// of the next queued request.
//
// A failed generation is reported in a box and the program goes on: the next
// queued request starts, and preferences and sidecar are written at the end as
// usual. A view is estimated before it is generated: one too large to show is
// refused, a large one generated only after the user confirms.

#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "carrierview/box_request.h"
#include "carrierview/carrier_view_generator.h"
#include "carrierview/carrier_view_request.h"
#include "carrierview/carrier_view_storage.h"
#include "carrierview/configuration_model.h"
#include "carrierview/generation_progress.h"
#include "model/data_container.h"
#include "platform/scheduler.h"

namespace brellix::carrierview {

// The window's modal progress popup.
class ProgressHandle {
public:
    virtual ~ProgressHandle() = default;
    virtual void set_text(const std::string& text) = 0;
    virtual void close() = 0;
};

// What the tasks need of the window.
class TasksHost {
public:
    virtual ~TasksHost() = default;
    virtual Scheduler& scheduler() = 0;
    // Queued behind the boxes already open.
    virtual void message_box(BoxRequest box) = 0;
    // A modal popup; with a cancel action it has a "Cancel" button. An empty title
    // gives a popup without one.
    virtual std::unique_ptr<ProgressHandle> progress_popup(const std::string& title, const std::string& text,
                                                           std::function<void()> cancel) = 0;
    // An empty text puts the default task text back.
    virtual void set_status_bar_task_text(const std::string& text) = 0;
    virtual void stop_player() = 0;
    virtual void save_sidecar() = 0;
    // The sampling-clock compensation offset in Hz of a channel at a date.
    virtual double frequency_offset_hz(double frequency_khz, UtcTime date) = 0;
    // The analysis view's start and end time marks.
    virtual std::pair<std::optional<UtcTime>, std::optional<UtcTime>> time_marks() = 0;
    virtual void show_configuration_dialog(ConfigurationInput input,
                                           std::function<void(const ConfigurationAnswer&)> callback) = 0;
    // Shows the stored view in place of the overview.
    virtual void show_carrier_view(const std::string& key, std::shared_ptr<CarrierViewPictures> pictures,
                                   const StoredView& view) = 0;
    // Asks for the window's close again.
    virtual void request_close() = 0;
};

class GenerationTasks {
public:
    static constexpr std::chrono::milliseconds step_delay{100};
    static constexpr std::chrono::milliseconds poll_interval{1000};
    static constexpr int base_frequency_zoom = 2;

    // `last_parameters`: as the preferences kept them (none on a first run).
    GenerationTasks(TasksHost& host, std::optional<CarrierViewParameters> last_parameters);
    ~GenerationTasks();
    GenerationTasks(const GenerationTasks&) = delete;
    GenerationTasks& operator=(const GenerationTasks&) = delete;

    // The data set, storage and generator of the active analysis, after every
    // load and rebuild. A generation under way goes on with the generator it
    // started on; later requests use this one. Another data set forgets the
    // remembered time range.
    void set_analysis(SharedDataContainer data, nlohmann::ordered_json* storage, std::shared_ptr<GenerationEngine> engine);

    // ---- the dialog and the requests ----
    void on_generate_carrier_view(double frequency_khz);
    void carrier_view_generator_callback(const ConfigurationAnswer& answer);
    // A request of the dialog, after the size check.
    void on_carrier_view_generator(const CarrierViewRequest& request);

    // ---- the running generation and the queue ----
    // "Cancel" of the progress popup, the in-progress box, the window's close
    // (close_request and abort_all) and the removal of the running request.
    void carrier_view_generator_callback_cancel(bool close_request = false, bool abort_all = false);
    // The box "Background generation in progress", for Load and Import.
    void carrier_view_generator_in_progress_message();
    bool background_task_running() const { return current_.has_value(); }
    bool is_busy() const;
    std::vector<double> task_frequencies() const;
    // Drops a waiting request (not the running one).
    void remove_task(std::size_t index);

    // ---- stored views ----
    void carrier_view_open(const std::string& key);

    const std::optional<CarrierViewParameters>& last_parameters() const { return last_parameters_; }
    const std::optional<TimeRange>& last_time_range() const { return last_time_range_; }
    const std::deque<CarrierViewRequest>& task_list() const { return task_list_; }

private:
    void size_checked_start(const CarrierViewRequest& request);
    void generator1(const CarrierViewRequest& request);
    void start_background();
    void poll();
    void on_wait(double fraction);
    void on_final(const PollResult& result);
    void next_background();
    void cancel2(bool close_request, bool abort_all);
    void close_popup();

    TasksHost& host_;
    std::optional<CarrierViewParameters> last_parameters_;
    std::optional<TimeRange> last_time_range_;
    SharedDataContainer data_;
    nlohmann::ordered_json* storage_ = nullptr;
    std::shared_ptr<GenerationEngine> engine_;

    std::deque<CarrierViewRequest> task_list_;
    std::optional<CarrierViewRequest> current_;  // the background request running (the first of the list)
    // The generation under way: the generator it runs on and its progress popup.
    std::shared_ptr<GenerationEngine> running_;
    std::unique_ptr<ProgressHandle> popup_;
    std::unique_ptr<ProgressHandle> aborting_popup_;
    std::unique_ptr<ProgressHandle> loading_popup_;
    GenerationProgress progress_;
    // The start of a foreground request, and of each background request made.
    ScheduledTimer start_timer_;
    std::vector<ScheduledTimer> background_start_timers_;
    // One poll timer: a new chain replaces the old one's next poll.
    ScheduledTimer poll_timer_;
    ScheduledTimer cancel_timer_;
    ScheduledTimer open_timer_;
};

}  // namespace brellix::carrierview
