#pragma once
// The batch processor's task loop: the import tasks given on the command line run
// one after another through the import engine, progress is logged with UTC time
// stamps, and the window is closed 2 s after the last task (or a cancel) and 60 s
// after a failure (at once when nobody can see it); the exit status tells a
// script how it ended. Everything runs on the GUI thread through one-shot timers
// of the scheduler; the window (batch/widgets) only shows the log and forwards its
// button.
//
// Closing, however it happens, disarms every timer of the loop and cancels a busy
// import, so no worker outlives the window. After Cancel or a termination request
// no task starts any more, and the log names the tasks that did not run.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "analysis/import_run.h"
#include "batch/batch_task.h"
#include "platform/outcome.h"
#include "platform/scheduler.h"

namespace brellix {

struct BatchEnvironment {
    Scheduler& scheduler;
    // The stored preference of a key, or nothing (the store's get).
    std::function<std::optional<nlohmann::ordered_json>(std::string_view key)> read_preference;
    ImportRunFactory make_import;
    LocationLookup find_location;
    // Appends one finished log entry (time stamp included) to the window's log.
    std::function<void(const std::string& entry)> append_log;
    // Closes the window; the program ends with it.
    std::function<void()> close_window;
    // Lines logged right after the start lines (files of the user's settings that
    // could not be used).
    std::vector<std::string> start_notes;
    std::function<std::chrono::system_clock::time_point()> utc_now = [] { return std::chrono::system_clock::now(); };
    unsigned hardware_threads = 0;  // 0: ask the system
    // Nobody can read the window (it is on no screen): a failure closes it right
    // after "Shutting down in 60 seconds." instead of a minute later.
    bool window_unseen = false;
};

// One log entry: "%Y-%m-%d %H:%M:%S UTC: " and the text; a text of several lines
// is one entry with the stamp on its first line only.
std::string batch_log_entry(std::chrono::system_clock::time_point utc, const std::string& text);

class BatchProcessor {
public:
    // Arms the start announcement 0.1 s later.
    BatchProcessor(std::vector<std::string> commandline, BatchEnvironment environment);
    // Same as close(): timers disarmed, a busy import cancelled.
    ~BatchProcessor();
    BatchProcessor(const BatchProcessor&) = delete;
    BatchProcessor& operator=(const BatchProcessor&) = delete;

    // The window's Cancel button.
    void on_cancel();
    // A termination signal (its name, "SIGTERM"): logged, then closed at once.
    void on_termination_request(std::string_view signal_name);
    // Ends the loop: every timer disarmed, a busy import cancelled, the window
    // closed (once). Also what happens when the window system closes the window.
    void close();

    void add_text(const std::string& text);

    bool closed() const { return closed_; }
    // The program's exit status once the loop has ended: 0 when every task
    // completed, 2 when a task was no import command, 1 for any other end (a
    // refused or failed task, a cancel, a termination request, a close before the
    // end).
    int exit_code() const;
    int task_index() const { return task_index_; }
    const std::vector<std::string>& commandline() const { return commandline_; }

private:
    void on_start();
    void on_next_task();
    void on_next_task_safe();
    void on_poll_task();
    void on_poll_task_safe();
    void on_cancel2();
    void schedule_close(bool error = true);
    // No further task starts; while the batch still runs, the tasks not started
    // are logged.
    void stop_tasks();
    enum class Outcome { running, completed, failed, illegal_command };
    void end_with(Outcome outcome);
    // Runs `step`; a failure escaping it is logged as a crash and ends the batch.
    void guarded(const std::function<void()>& step);
    void arm(std::chrono::milliseconds delay, void (BatchProcessor::*operation)());

    std::vector<std::string> commandline_;
    BatchEnvironment environment_;
    int task_index_ = 0;
    int max_threads_ = 0;
    std::unique_ptr<ImportRun> import_;
    double next_update_mark_ = 0.0;
    std::vector<ScheduledTimer> timers_;
    bool closed_ = false;
    bool tasks_stopped_ = false;
    Outcome outcome_ = Outcome::running;
};

}  // namespace brellix
