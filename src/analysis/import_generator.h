#pragma once
// One import: a set of recordings becomes one analysis data file. start() checks
// and plans everything on the caller's thread and sets the workers going; the
// caller then polls poll_result() (the window once a second) until it answers
// anything but "WAIT"; cancel() stops the import at any time.

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "analysis/import_file_set.h"
#include "analysis/import_image_export.h"
#include "analysis/import_recording_list.h"
#include "analysis/import_worker.h"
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

    // Checks the recordings, plans every job, test-writes the data file and starts
    // the workers. The failure message is shown to the user unchanged; after a
    // failure nothing runs and no test file is left behind.
    Status start();

    // Collects what the workers finished since the last poll; never waits for a
    // worker. The poll that finds every result in stops the workers, writes the
    // data file, has the report images drawn and answers DONE.
    PollResult poll_result();

    bool is_busy() const { return busy_; }

    // Runs on a worker thread whenever a result is ready for poll_result(); set it
    // before start(). Polling without it keeps working.
    void set_wake_up(WakeUp wake_up) { wake_up_ = std::move(wake_up); }

    // Stops the workers (waiting a bounded time for each to finish its current
    // job), removes the test-written data file, and makes every later poll answer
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
    Status start_import();
    void start_processes(std::int64_t calibration_fft_frames);
    void distribute_jobs(std::vector<ImportJob> jobs);
    void shutdown_processes();
    PollResult finish_import();
    // Ends a failed import: workers stopped, test file removed.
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
    std::string data_file_path_;
    bool test_file_written_ = false;
    std::size_t jobs_done_ = 0;
    std::vector<std::optional<ImportResult>> result_table_;
    bool quitting_ = false;
    bool busy_ = false;
    QueueHandle<ResultMessage> queue_processor_out_;
    std::shared_ptr<CalibrationSlots> calibration_slots_;
    std::vector<std::unique_ptr<ProcessingBlock>> processing_blocks_;
    std::size_t workers_left_running_ = 0;
};

}  // namespace brellix
