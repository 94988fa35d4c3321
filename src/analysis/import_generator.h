#pragma once
// One import: a set of recordings becomes one analysis data file. start() hands
// the checks and the planning (which read every recording's header) to a worker
// and returns at once; that worker sets the import's workers going. The caller
// then polls poll_result() (the window once a second, or when woken) until it
// answers anything but "WAIT"; a refused start is the poll's "ERROR". cancel()
// stops the import at any time. Tools that may wait use wait_for_start().

#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "analysis/import_file_set.h"
#include "analysis/import_image_export.h"
#include "analysis/import_job_planning.h"
#include "analysis/import_output_file.h"
#include "analysis/import_recording_list.h"
#include "analysis/import_worker.h"
#include "platform/atomic_file.h"
#include "platform/outcome.h"
#include "platform/wake_up.h"

namespace brellix {

enum class PollState { WAIT, DONE, ERROR, QUITTING };

// The answer of a poll. After anything but WAIT the import is over and is not
// polled again.
struct PollResult {
    PollState state = PollState::WAIT;
    double fraction = 0.0;        // WAIT: finished jobs / all jobs, from 0.0 up to below 1.0
    std::string data_file_path;   // DONE: the new analysis data file
    std::string text;             // ERROR: the failure, shown to the user unchanged
    // DONE: the report images could not be made; the data file itself is complete.
    std::optional<std::string> warning;
    // WAIT: the recordings are still being checked and the jobs planned.
    bool preparing = false;
    // ERROR: the checks refused the import; no worker ran and no file is left.
    bool start_refused = false;

    // "WAIT", "DONE", "ERROR" or "QUITTING".
    std::string_view tag() const;

    static PollResult wait(double fraction);
    static PollResult done(std::string data_file_path, std::optional<std::string> warning = std::nullopt);
    static PollResult error(std::string text);
    static PollResult quitting();
};

class Generator {
public:
    // `parameters` is the import parameter set; start() adds the keys it derives
    // (file_format, num_iq_channels, center_frequency_hz and the frequency grid),
    // readable through parameters(). `max_threads` above 0 limits the worker count
    // (one per logical processor otherwise). No exporter: no report images.
    Generator(nlohmann::ordered_json parameters, int max_threads,
              std::shared_ptr<ImageExporter> image_exporter = nullptr);
    // Cancels a running import.
    ~Generator();
    Generator(const Generator&) = delete;
    Generator& operator=(const Generator&) = delete;

    // Starts the import on a worker: it checks the recordings, plans every job,
    // creates the data file's temporary file (the test write) and starts the
    // import's workers. Refused at once only when the import runs already; the
    // checks' refusal comes from poll_result() (or wait_for_start()) and is shown to
    // the user unchanged; after it nothing runs and no file is left behind.
    Status start();

    // Waits for the checks and planning of start() and gives their outcome (a
    // refusal is then not answered by poll_result() again). Never on the GUI
    // thread: the window polls. The accessors below describe the import only
    // after this, or after the first poll that answered anything but WAIT(0).
    Status wait_for_start();

    // Collects what the workers finished since the last poll; never waits for a
    // worker. The poll that finds every result in stops the workers, writes the
    // data file, has the report images drawn and answers DONE.
    PollResult poll_result();

    bool is_busy() const { return busy_.load(); }

    // Runs on a worker thread whenever something is ready for poll_result() (the
    // start's outcome, a result, a failure); set it before start(). Polling
    // without it keeps working.
    void set_wake_up(WakeUp wake_up) { wake_up_ = std::move(wake_up); }

    // Stops the workers (waiting for the start's worker to finish the step it is
    // in, and a bounded time for each import worker to finish its current job),
    // removes the data file's temporary file, and makes every later poll answer
    // QUITTING. Harmless when nothing runs.
    void cancel();

    const nlohmann::ordered_json& parameters() const { return parameters_; }
    const std::string& data_file_path() const { return data_file_path_; }
    const std::vector<RecordingEntry>& file_list() const { return file_list_; }
    const std::vector<RecordingBlock>& recording_blocks() const { return blocks_; }
    // Workers of the running import (none before start and after its end).
    std::size_t worker_count() const { return processing_blocks_.size(); }
    std::size_t job_count() const { return result_table_.size(); }
    // Workers that had not ended when the last shutdown stopped waiting for them;
    // they end by themselves after their current job.
    std::size_t workers_left_running() const { return workers_left_running_; }

    // How long stopping the workers waits for them in all (10 s by default). A
    // worker still busy then is left to end by itself after its current job.
    void set_shutdown_timeout(std::chrono::milliseconds timeout) { shutdown_timeout_ = timeout; }

private:
    // The start's worker: start_import() and the clean-up of a refused start.
    Status run_start(const std::stop_token& stop);
    Status start_import(const std::stop_token& stop);
    // Every job of every block, numbered through the import: the calibration
    // jobs first, then the analysis jobs.
    Outcome<std::vector<ImportJob>> plan_jobs(const PlanContext& context) const;
    void join_start();
    void start_processes(std::int64_t calibration_fft_frames);
    void distribute_jobs(std::vector<ImportJob> jobs);
    // Asks every worker to end, without waiting.
    void stop_processes();
    // Stops the workers and joins them (a bounded time in all).
    void shutdown_processes();
    PollResult finish_import();
    // Ends a failed import: workers stopped, temporary file removed.
    PollResult fail(std::string text);
    // The crash report (or a plain note) of a worker that ended by itself.
    std::optional<std::string> ended_worker_failure() const;
    bool store_result(ResultMessage& message);

    nlohmann::ordered_json parameters_;
    int max_threads_ = 0;
    std::shared_ptr<ImageExporter> image_exporter_;
    std::chrono::milliseconds shutdown_timeout_{10000};
    WakeUp wake_up_;

    std::vector<RecordingEntry> file_list_;
    std::vector<RecordingBlock> blocks_;
    OutputNameInputs output_name_;
    std::string data_file_path_;
    // The data file's temporary file, from the start until the file is written.
    std::unique_ptr<AtomicFileWriter> data_file_;
    std::size_t jobs_done_ = 0;
    std::vector<std::optional<ImportResult>> result_table_;
    bool quitting_ = false;
    std::atomic<bool> busy_{false};
    // The start's worker; what it writes is read after start_done_ (or its join).
    std::unique_ptr<Worker> start_worker_;
    std::atomic<bool> start_done_{false};
    std::optional<Status> start_status_;
    QueueHandle<ResultMessage> queue_processor_out_;
    // Every worker takes its next job from here, in job order, when it is free.
    QueueHandle<JobMessage> queue_processor_in_;
    std::shared_ptr<CalibrationSlots> calibration_slots_;
    std::vector<std::unique_ptr<ProcessingBlock>> processing_blocks_;
    std::size_t workers_left_running_ = 0;
};

// start() and wait_for_start() in one, for tools and tests that may wait.
inline Status start_and_wait(Generator& generator) {
    if (Status started = generator.start(); !started) return started;
    return generator.wait_for_start();
}

}  // namespace brellix
