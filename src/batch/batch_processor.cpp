/*
 * Runs the batch as a chain of one-shot timers: the start announcement arms the first task, a
 * started import arms its poll, and a finished import arms the next task or the close. Task and
 * poll steps run inside guarded(), which turns an exception into a logged failure and a delayed
 * close. The first outcome recorded is the one exit_code() reports, so a specific outcome has to
 * be set before the general failure that closing records.
 */
#include "batch/batch_processor.h"

#include <cmath>
#include <ctime>
#include <exception>
#include <limits>

#include "platform/failure_trace.h"
#include "platform/preference_keys.h"
#include "platform/shown_text.h"
#include "platform/worker.h"

namespace brellix {

namespace {

using namespace std::chrono_literals;

constexpr auto start_delay = 100ms;
constexpr auto first_poll_delay = 100ms;
constexpr auto poll_interval = 1000ms;
constexpr auto close_delay = 2000ms;
constexpr auto close_delay_after_error = 60000ms;

// Starts an import and waits until its recordings are checked and planned.
Status wait_started(ImportRun& import) {
    if (Status started = import.start(); !started) return started;
    return import.wait_for_start();
}

}  // namespace

std::string batch_log_entry(std::chrono::system_clock::time_point utc, const std::string& text) {
    // Floors to whole seconds first, so the conversion to time_t has no fraction left to round.
    const std::time_t seconds = std::chrono::system_clock::to_time_t(std::chrono::floor<std::chrono::seconds>(utc));
    std::tm fields{};
    ::gmtime_r(&seconds, &fields);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S UTC", &fields);
    return std::string(stamp) + ": " + text;
}

BatchProcessor::BatchProcessor(std::vector<std::string> commandline, BatchEnvironment environment)
    : commandline_(std::move(commandline)), environment_(std::move(environment)) {
    arm(start_delay, &BatchProcessor::on_start);
}

// Unlike close(), this neither records an outcome nor calls close_window. The timers go first
// because their callbacks hold a plain pointer to this object.
BatchProcessor::~BatchProcessor() {
    timers_.clear();
    if (import_ && import_->is_busy()) import_->cancel();
}

void BatchProcessor::arm(std::chrono::milliseconds delay, void (BatchProcessor::*operation)()) {
    // Once closed, no step can restart the chain, even one that is still running when close()
    // returns to it.
    if (closed_) return;
    // Drops the handles of timers that have run; otherwise a long import would add one with every
    // poll.
    std::erase_if(timers_, [](const ScheduledTimer& timer) { return !timer.active(); });
    timers_.push_back(environment_.scheduler.one_shot(delay, [this, operation] { (this->*operation)(); }));
}

void BatchProcessor::add_text(const std::string& text) {
    environment_.append_log(batch_log_entry(environment_.utc_now(), text));
}

void BatchProcessor::on_start() {
    add_text("Batch processing started.");
    // A limit of another type than a whole number counts as none.
    const auto stored_limit = environment_.read_preference(preference_key::max_threads);
    // The limit is logged as stored (a whole number of any size); the import gets
    // it as an int that means the same.
    std::int64_t limit = preference_key::max_threads_default;
    // The unsigned test has to come first, because is_number_integer() is also true for unsigned
    // values. A stored 2^63 is capped at 2^63 - 1 here instead of turning negative.
    if (stored_limit && stored_limit->is_number_unsigned())
        limit = stored_limit->get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
                    ? std::numeric_limits<std::int64_t>::max()
                    : stored_limit->get<std::int64_t>();
    else if (stored_limit && stored_limit->is_number_integer())
        limit = stored_limit->get<std::int64_t>();
    max_threads_ = preference_key::worker_limit(limit);
    const unsigned threads = environment_.hardware_threads != 0 ? environment_.hardware_threads : cpu_count();
    add_text("Number of available hardware threads: " + std::to_string(threads));
    add_text("User configured thread limit: " + (limit == 0 ? std::string("none") : std::to_string(limit)));
    // Texts from outside (the tasks, the user's paths) are one line each: a line
    // break or another control character in them shows escaped.
    for (const std::string& note : environment_.start_notes) add_text(shown_text(note));
    for (std::size_t i = 0; i < commandline_.size(); ++i)
        add_text("  Command line task #" + std::to_string(i + 1) + ": " + shown_text(commandline_[i]));
    arm(start_delay, &BatchProcessor::on_next_task);
}

void BatchProcessor::guarded(const std::function<void()>& step) {
    try {
        step();
    } catch (...) {
        // The schedule_close() below records the failure, so the tasks still waiting are not
        // started.
        add_text("Crash in batch import\n" + failure_trace_lines(std::current_exception()));
        schedule_close(true);
    }
}

void BatchProcessor::on_next_task() {
    // A task step armed before Cancel does not start its task.
    if (tasks_stopped_ || commandline_.empty()) return;
    guarded([this] { on_next_task_safe(); });
}

void BatchProcessor::on_next_task_safe() {
    const std::string task_text = commandline_.front();
    // Taken off the list before anything can fail, so commandline_ holds just the tasks not yet
    // started. stop_tasks() relies on this for its list and its numbering.
    commandline_.erase(commandline_.begin());
    ++task_index_;
    add_text("Starting task #" + std::to_string(task_index_));
    add_text("  Preparing import...");

    const BatchTask task = parse_batch_task(task_text, environment_.read_preference(preference_key::import_parameters),
                                            environment_.find_location);
    // The parser's lines are logged before its failure is rethrown, so they stand above the crash
    // entry that guarded() writes.
    for (const std::string& line : task.log_lines) add_text(shown_text(line));
    if (task.failure) std::rethrow_exception(task.failure);
    if (!task.configuration) {
        // Must come before schedule_close(true), which records a plain failure: the first outcome
        // stays, and an illegal command keeps exit status 2 instead of 1.
        end_with(task.illegal_command ? Outcome::illegal_command : Outcome::failed);
        schedule_close(true);
        return;
    }
    if (!task.configuration->contains("import_path")) {
        add_text(std::string(batch_task_without_path));
        schedule_close(true);
        return;
    }
    import_ = environment_.make_import(*task.configuration, max_threads_);
    // The batch window has nothing else to do while the recordings are checked and
    // planned, and a refused start is logged as such, so it waits here.
    if (const Status started = wait_started(*import_); !started) {
        add_text("Failed to start import: " + started.message());
        schedule_close(true);
        return;
    }
    // Each import starts its progress anew; with the mark at 0 the first waiting poll logs 0%.
    next_update_mark_ = 0.0;
    arm(first_poll_delay, &BatchProcessor::on_poll_task);
}

void BatchProcessor::on_poll_task() {
    guarded([this] { on_poll_task_safe(); });
}

void BatchProcessor::on_poll_task_safe() {
    if (!import_) return;
    const PollResult result = import_->poll_result();
    switch (result.state) {
        case PollState::WAIT:
            // One mark is logged per poll, even when the import has jumped ahead: a fraction
            // staying at 0.35 from the first poll on gives 0%, 10%, 20% and 30% over four polls.
            if (result.fraction >= next_update_mark_) {
                // Rounding to whole tenths hides the error that builds up from adding 0.1
                // repeatedly, so the log shows even tens.
                const long percent = 10 * std::lround(10.0 * next_update_mark_);
                add_text("  " + std::to_string(percent) + "% completed");
                next_update_mark_ += 0.1;
            }
            arm(poll_interval, &BatchProcessor::on_poll_task);
            return;
        case PollState::ERROR:
            add_text("Aborted with error");
            add_text(result.text);
            // A failed import ends the whole batch: no next task is armed, whatever is left in
            // commandline_.
            schedule_close(true);
            return;
        case PollState::DONE:
            // The program's own message, lines and all; its paths come escaped.
            if (result.warning) add_text("  " + *result.warning);
            add_text("  Analysis file " + shown_text(result.data_file_path) + " generation successful.");
            add_text("  Task completed.");
            // An import that ended before Cancel could stop it: the close is on
            // its way, and nothing else starts.
            if (tasks_stopped_) return;
            if (!commandline_.empty()) {
                arm(start_delay, &BatchProcessor::on_next_task);
            } else {
                add_text("All tasks completed. Closing...");
                // Recorded before the close is armed, since close() records a failure if the batch
                // still counts as running.
                end_with(Outcome::completed);
                schedule_close(false);
            }
            return;
        case PollState::QUITTING:
            // Nothing is armed here, so polling stops without a log entry or an outcome.
            return;
    }
}

// Also works while a close is pending: after a failure, Cancel arms a 2 s close that comes ahead
// of the 60 s one, and close() then clears the later timer.
void BatchProcessor::on_cancel() {
    if (closed_) return;
    if (import_ && import_->is_busy()) {
        add_text("Aborting import, please wait");
        stop_tasks();
        // The import is cancelled only when this timer fires, so a poll in between can still find
        // it done.
        arm(start_delay, &BatchProcessor::on_cancel2);
    } else {
        add_text("Close on user request");
        stop_tasks();
        schedule_close(false);
    }
}

void BatchProcessor::on_cancel2() {
    if (import_) import_->cancel();
    schedule_close(false);
}

void BatchProcessor::on_termination_request(std::string_view signal_name) {
    if (closed_) return;
    add_text("Close on termination request (" + std::string(signal_name) + ")");
    // Has to run before close(), which would record the failure itself and leave the tasks not run
    // out of the log.
    stop_tasks();
    close();
}

void BatchProcessor::stop_tasks() {
    // Set even when the outcome is already fixed, because on_next_task() and the poll test this
    // flag and not the outcome.
    tasks_stopped_ = true;
    // After a failure or the last task nothing more was going to run.
    if (outcome_ != Outcome::running) return;
    end_with(Outcome::failed);
    // task_index_ is the number of the last task started: with task 1 running and two left, they
    // are logged as #2 and #3. A second Cancel does not get here, as the outcome is then set.
    for (std::size_t i = 0; i < commandline_.size(); ++i)
        add_text("  Command line task #" + std::to_string(task_index_ + 1 + static_cast<int>(i)) +
                 " not run: " + shown_text(commandline_[i]));
}

void BatchProcessor::end_with(Outcome outcome) {
    // Later outcomes are ignored, so the failure recorded by close() does not undo a completed
    // batch.
    if (outcome_ == Outcome::running) outcome_ = outcome;
}

int BatchProcessor::exit_code() const {
    switch (outcome_) {
        case Outcome::completed: return 0;
        case Outcome::illegal_command: return 2;
        // Covers a failure and also a batch that is still running.
        default: return 1;
    }
}

void BatchProcessor::schedule_close(bool error) {
    if (error) {
        end_with(Outcome::failed);
        add_text("Shutting down in 60 seconds.");
    }
    const auto delay_after_error = environment_.window_unseen ? 0ms : close_delay_after_error;
    arm(error ? delay_after_error : close_delay, &BatchProcessor::close);
}

void BatchProcessor::close() {
    if (closed_) return;
    // Set before the calls below, so a close_window that leads back into close() returns at once
    // and the window is closed a single time.
    closed_ = true;
    end_with(Outcome::failed);
    timers_.clear();
    if (import_ && import_->is_busy()) import_->cancel();
    if (environment_.close_window) environment_.close_window();
}

}  // namespace brellix
