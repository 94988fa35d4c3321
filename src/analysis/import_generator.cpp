/*
 * Runs one import from parameter set to finished data file without blocking the caller's polling.
 * start() launches a thread that checks the recordings, reserves the output file, plans the jobs,
 * starts the workers and queues all jobs. The caller then repeats poll_result(), which joins that
 * thread, moves results from the output queue into a table indexed by job, and writes the file
 * once the table is full. Refusal, worker failure and cancel() each stop the workers and release
 * the unfinished file. The start thread and the polling side share the members, so the latter must
 * not touch them before the start has ended.
 */
#include "analysis/import_generator.h"

#include <algorithm>
#include <exception>

#include "analysis/import_data_file_writer.h"
#include "analysis/import_frequency_grid.h"
#include "analysis/import_job_planning.h"
#include "analysis/import_output_file.h"
#include "analysis/import_read_ahead.h"
#include "analysis/import_settings.h"
#include "platform/debug.h"
#include "platform/osapi_hibernation_inhibit.h"
#include "platform/shown_text.h"
#include "platform/version.h"

namespace brellix {

namespace {

// What a failure says: its text, or its type when it has none.
std::string failure_text(std::exception_ptr failure) {
    // An exception_ptr gives no direct access to its text, so it is thrown again and caught by
    // type.
    try {
        std::rethrow_exception(std::move(failure));
    } catch (const std::exception& error) {
        return error.what();
    } catch (...) {
        return "unknown failure";
    }
}

// A block must give at least this many rows.
constexpr std::size_t kMinimumAnalysisJobs = 8;

// The answer of a start stopped by cancel(); never shown (the poll says QUITTING).
constexpr std::string_view kCancelledText = "Error: The import was cancelled.";

// A key that is missing or holds something other than a string yields the fallback, so a badly
// typed parameter does not throw here.
std::string text_or(const nlohmann::ordered_json& parameters, std::string_view key, std::string fallback) {
    const auto found = parameters.find(std::string(key));
    if (found != parameters.end() && found->is_string()) return found->get<std::string>();
    return fallback;
}

}  // namespace

std::string_view PollResult::tag() const {
    switch (state) {
        case PollState::WAIT: return "WAIT";
        case PollState::DONE: return "DONE";
        case PollState::ERROR: return "ERROR";
        case PollState::QUITTING: return "QUITTING";
    }
    // Reached only by a value outside the enumeration.
    return "ERROR";
}

PollResult PollResult::wait(double fraction) {
    PollResult result;
    result.state = PollState::WAIT;
    result.fraction = fraction;
    return result;
}

PollResult PollResult::done(std::string data_file_path, std::optional<std::string> warning) {
    PollResult result;
    result.state = PollState::DONE;
    result.data_file_path = std::move(data_file_path);
    result.warning = std::move(warning);
    return result;
}

PollResult PollResult::error(std::string text) {
    PollResult result;
    result.state = PollState::ERROR;
    result.text = std::move(text);
    return result;
}

PollResult PollResult::quitting() {
    PollResult result;
    result.state = PollState::QUITTING;
    return result;
}

// A missing exporter is replaced by one that does nothing, so finish_import can call
// image_exporter_ without a null test.
Generator::Generator(nlohmann::ordered_json parameters, int max_threads, std::shared_ptr<ImageExporter> image_exporter)
    : parameters_(std::move(parameters)),
      max_threads_(max_threads),
      image_exporter_(image_exporter ? std::move(image_exporter) : std::make_shared<NoImageExporter>()) {}

Generator::~Generator() {
    try {
        // Covers a start still in progress as well as workers left from a running import; the
        // threads use members of this object and must be stopped before those go.
        if (busy_ || start_worker_ || !processing_blocks_.empty()) cancel();
    } catch (...) {
        // Nothing may escape a destructor; the workers end by themselves.
    }
}

// Success means only that the start thread was launched. Whether the import was accepted is
// learned from wait_for_start() or poll_result().
Status Generator::start() {
    if (busy_ || start_worker_) return failed("Error: This import is running already.");
    // All state is reset before the thread exists, because run_start may clear busy_ again as soon
    // as it runs.
    busy_ = true;
    quitting_ = false;
    start_status_.reset();
    start_done_.store(false);
    start_worker_ = std::make_unique<Worker>("import_start", [this](std::stop_token stop) {
        start_status_ = run_start(stop);
        // Released after start_status_ is written; the acquiring load in poll_result() pairs with
        // it, so a poll that sees true also sees the status. The wake-up comes last, so a caller
        // polling in response finds the start finished.
        start_done_.store(true, std::memory_order_release);
        if (wake_up_) wake_up_();
    });
    return succeeded();
}

// Blocks until the start has ended. With no status stored, as before the first start or after
// poll_result() has handed out a refusal, it returns success.
Status Generator::wait_for_start() {
    join_start();
    return start_status_.value_or(succeeded());
}

// Does nothing without a start thread, so it may be called repeatedly. After the join the members
// written by that thread can be read without further synchronisation.
void Generator::join_start() {
    if (!start_worker_) return;
    start_worker_->join();
    start_worker_.reset();
}

// Body of the start thread. Refusals and exceptions both end as a failed Status, since an
// exception leaving a thread's function would otherwise have no caller to reach.
Status Generator::run_start(const std::stop_token& stop) {
    try {
        Status started = start_import(stop);
        if (!started) {
            // Nothing of a refused import stays behind.
            if (!processing_blocks_.empty()) shutdown_processes();
            data_file_.reset();
            busy_ = false;
        }
        return started;
    } catch (...) {
        // Whatever failed, the start answers with a text and leaves nothing behind.
        if (!processing_blocks_.empty()) shutdown_processes();
        data_file_.reset();
        busy_ = false;
        return failed("Error: " + failure_text(std::current_exception()));
    }
}

// Steps are ordered so that cheap refusals come first: settings and recordings, then the grid,
// then the temporary file, and the workers last. It may return at any point, because run_start
// clears up what was already created.
Status Generator::start_import(const std::stop_token& stop) {
    const auto settings_read = read_import_settings(parameters_);
    if (!settings_read) return failed(settings_read.message());
    const ImportSettings& settings = settings_read.value();

    // The recordings, checked as one set and grouped into blocks.
    auto listed = get_file_list(parameters_);
    if (!listed) return failed("Error: " + listed.message() + ".");
    file_list_ = std::move(listed).value();
    if (file_list_.empty()) return failed("Error: File list is empty.");
    if (file_list_.front().file_format.empty()) return failed("Error: Unknown file format.");
    if (Status consistent = check_file_set(file_list_); !consistent) return consistent;
    // The blocks refer to entries by position, so file_list_ must not be reordered or shortened
    // from here on.
    blocks_ = form_recording_blocks(file_list_);
    if (Status long_enough = check_block_lengths(file_list_, blocks_, settings.time_interval_ms); !long_enough)
        return long_enough;

    const RecordingEntry& first = file_list_.front();
    // Properties found in the recordings are added to the parameter set, which is later written to
    // the data file.
    parameters_["file_format"] = first.file_format;
    parameters_["num_iq_channels"] = first.num_iq_channels;
    parameters_["center_frequency_hz"] = first.center_frequency_hz;

    const auto grid = frequency_grid(GridInputs{settings.analysis_name, first.sampling_rate_hz,
                                                first.center_frequency_hz, settings.fft_resolution_hz,
                                                settings.khz_per_channel, settings.calibration_method});
    if (!grid) return failed(grid.message());
    store_frequency_grid(grid.value(), parameters_);

    // A stop is noticed only here and before the workers are started; the steps between run to
    // their end.
    if (stop.stop_requested()) return failed(std::string(kCancelledText));
    // The data file's name, proven writable by its temporary file.
    if (Status suffix = check_file_suffix(settings.file_suffix); !suffix) return suffix;
    output_name_ = OutputNameInputs{first.path, file_list_.size(), file_list_.back().end_date(), settings.analysis_name,
                                    settings.file_suffix};
    // A preliminary name: finish_import replaces it with the path that commit_data_file returns.
    data_file_path_ = free_data_file_path(output_name_);
    auto writable =
        test_write_data_file(data_file_path_, folder_of(first.path), import_path_text(parameters_["import_path"]));
    if (!writable) return failed(writable.message());
    data_file_ = std::move(writable).value();

    auto planned = plan_jobs(PlanContext{settings, grid.value(), first.file_format, first.sampling_rate_hz,
                                         first.center_frequency_hz});
    if (!planned) return failed(planned.message());
    std::vector<ImportJob> jobs = std::move(planned).value();

    if (stop.stop_requested()) return failed(std::string(kCancelledText));
    // One empty place per job. An empty place means that its result has not arrived, and
    // jobs_done_ counts the filled ones.
    result_table_.assign(jobs.size(), std::nullopt);
    jobs_done_ = 0;
    start_processes(calibration_fft_frames(first.sampling_rate_hz));
    // The workers wait for work by now (so starting them competed with no job);
    // all jobs arrive at once and every worker takes its first.
    distribute_jobs(std::move(jobs));
    return succeeded();
}

// Plans each block separately and numbers the jobs across all blocks. With 3 calibration and 20
// analysis jobs in the first block, its analysis indices are shifted by 3 and everything in the
// second block by 23. These numbers select the place in result_table_, so they must be unique and
// stay below the total.
Outcome<std::vector<ImportJob>> Generator::plan_jobs(const PlanContext& context) const {
    using Result = Outcome<std::vector<ImportJob>>;
    const ImportSettings& settings = context.settings;
    std::vector<ImportJob> calibration_jobs;
    std::vector<ImportJob> analysis_jobs;
    std::int64_t job_count = 0;
    // False only for the first block; later blocks tell create_analysis_jobs that a new one
    // begins.
    bool new_block = false;
    for (const RecordingBlock& block : blocks_) {
        const auto entries = block.of(file_list_);
        const BlockTiming timing = align_block_times(entries, settings.time_interval_ms);
        if (settings.plans_calibration()) {
            auto planned = create_calibration_jobs(context, entries, timing);
            if (!planned) return Result::failure(planned.message());
            for (CalibrationJob& job : planned.value()) {
                job.index += job_count;
                calibration_jobs.emplace_back(std::move(job));
            }
            job_count += static_cast<std::int64_t>(planned.value().size());
        }
        auto planned = create_analysis_jobs(context, entries, new_block, timing);
        if (!planned) return Result::failure(planned.message());
        // Tested per block, so one short block refuses the whole import even if the others have
        // plenty of rows.
        if (planned.value().size() < kMinimumAnalysisJobs)
            return Result::failure(
                "Error: Recording is too short for analysis.\nTry to set 'video resolution' to '2.5s' in the import "
                "dialog.");
        for (AnalysisJob& job : planned.value()) {
            job.index += job_count;
            analysis_jobs.emplace_back(std::move(job));
        }
        job_count += static_cast<std::int64_t>(planned.value().size());
        new_block = true;
    }
    // Calibration jobs of all blocks go ahead of every analysis job. With several blocks the list
    // is then no longer in index order, which is harmless because results are placed by index.
    calibration_jobs.insert(calibration_jobs.end(), std::make_move_iterator(analysis_jobs.begin()),
                            std::make_move_iterator(analysis_jobs.end()));
    return Result::success(std::move(calibration_jobs));
}

void Generator::start_processes(std::int64_t calibration_fft_frames) {
    std::size_t count = cpu_count();
    // Zero or a negative max_threads_ sets no limit; 4 on a machine with 16 processors gives at
    // most 4 workers.
    if (max_threads_ > 0) count = std::min<std::size_t>(count, static_cast<std::size_t>(max_threads_));
    // Many workers under a low open-file limit: fewer of them, and fewer hints.
    const OpenFiles files = open_files_of_this_process();
    count = workers_within_file_limit(count, files);
    const std::size_t read_ahead_files = read_ahead_files_per_worker(count, files);
    // New queues for each import keep messages left over from an earlier one from being read as
    // results of this one.
    queue_processor_out_ = make_queue<ResultMessage>();
    queue_processor_in_ = make_queue<JobMessage>();
    // Set before any worker exists, so even the first result can wake the caller.
    if (wake_up_) queue_processor_out_->set_wake_up(wake_up_);
    // One set of slots shared by all workers, sized from the FFT length, the worker count and the
    // physical memory.
    calibration_slots_ = std::make_shared<CalibrationSlots>(
        calibration_slot_count(calibration_fft_frames, count, physical_memory_bytes()));
    processing_blocks_.clear();
    for (std::size_t i = 0; i < count; ++i)
        processing_blocks_.push_back(
            std::make_unique<ProcessingBlock>(worker_id_string(i), queue_processor_in_, queue_processor_out_,
                                              calibration_slots_, read_ahead_files));
    // Undone in shutdown_processes(), which every ending of a started import goes through.
    osapi_hibernation_inhibit::enable();
}

// A worker slowed down by the machine only takes fewer jobs: none waits for
// another's fixed share. Results find their row by job index, whoever made them.
void Generator::distribute_jobs(std::vector<ImportJob> jobs) {
    std::vector<JobMessage> messages;
    messages.reserve(jobs.size());
    for (ImportJob& job : jobs) messages.push_back(JobMessage::data_message(std::move(job)));
    queue_processor_in_->put_all(std::move(messages));
}

// Only signals and does not wait, so all workers can wind down at the same time.
void Generator::stop_processes() {
    for (auto& block : processing_blocks_) {
        block->request_stop();
        block->cancel();
    }
}

void Generator::shutdown_processes() {
    stop_processes();
    // One deadline for all workers together, not one each: with a timeout of 5 s, a first worker
    // that takes 3 s leaves 2 s for the rest. Once it has passed, the remaining time is held at
    // zero and each further join is a mere check.
    const auto deadline = std::chrono::steady_clock::now() + shutdown_timeout_;
    workers_left_running_ = 0;
    for (auto& block : processing_blocks_) {
        const auto left = std::max(deadline - std::chrono::steady_clock::now(), std::chrono::steady_clock::duration(0));
        if (!block->join_for(left)) {
            ++workers_left_running_;
            debug_print("Import worker", block->idstring(), "still busy; it ends after its current job");
        }
    }
    processing_blocks_.clear();
    osapi_hibernation_inhibit::disable();
}

// The start thread must be joined first, since it creates the workers and the data file that are
// taken down here. Afterwards poll_result() answers QUITTING until start() is called again.
void Generator::cancel() {
    if (start_worker_) {
        // The start cleans up after itself when it sees the stop in time.
        start_worker_->request_stop();
        join_start();
    }
    quitting_ = true;
    shutdown_processes();
    busy_ = false;
    data_file_.reset();
}

// Asked only while results are still outstanding, so a worker that has ended counts as a failure
// even if it did not crash.
std::optional<std::string> Generator::ended_worker_failure() const {
    for (const auto& block : processing_blocks_) {
        if (!block->ended()) continue;
        if (block->crashed()) return block->crash_report();
        return "Error: Import worker " + block->idstring() + " ended before its jobs were done.";
    }
    return std::nullopt;
}

// Moves the record out of the message into its place; false means that there was no record or that
// its index lies outside the table.
bool Generator::store_result(ResultMessage& message) {
    if (!message.data()) return false;
    const std::int64_t index =
        std::visit([](const auto& record) { return record.index; }, *message.data());
    if (index < 0 || static_cast<std::size_t>(index) >= result_table_.size()) return false;
    auto& place = result_table_[static_cast<std::size_t>(index)];
    // Counts filled places rather than messages: a second result for the same index replaces the
    // first without bringing the import nearer to its end.
    if (!place) ++jobs_done_;
    place = std::move(*message.data());
    return true;
}

// Never waits for a worker: it takes what is on the queue and returns WAIT when that runs out with
// jobs still open. While the start thread runs, it touches none of the members that thread fills.
PollResult Generator::poll_result() {
    if (quitting_) {
        busy_ = false;
        return PollResult::quitting();
    }
    if (start_worker_) {
        if (!start_done_.load(std::memory_order_acquire)) {
            PollResult preparing = PollResult::wait(0.0);
            preparing.preparing = true;
            return preparing;
        }
        join_start();
    }
    if (start_status_ && !start_status_->ok()) {
        // A refused start answers once; the import is over.
        busy_ = false;
        std::string text = start_status_->message();
        // Cleared so that the refusal is reported once and not again at the next poll.
        start_status_.reset();
        PollResult refused = PollResult::error(std::move(text));
        refused.start_refused = true;
        return refused;
    }
    if (!queue_processor_out_) return PollResult::error("Error: The import was not started.");
    while (true) {
        // Tested before each read, so the import finishes in the same call that stored the last
        // result.
        if (jobs_done_ == result_table_.size()) return finish_import();
        std::optional<ResultMessage> message = queue_processor_out_->try_get();
        if (!message) {
            // A worker that ended by itself answers no more; what it said last is
            // already on the queue.
            const auto failure = ended_worker_failure();
            // The fraction is results stored over jobs planned, 30 of 120 giving 0.25. The table
            // is not empty here, because planning demands at least 8 analysis jobs per block.
            if (!failure) return PollResult::wait(static_cast<double>(jobs_done_) /
                                                  static_cast<double>(result_table_.size()));
            // The worker may have queued its last message between the empty read above and the
            // check for ended workers. Reading again lets that message, often the more exact
            // error, take precedence over the general failure.
            message = queue_processor_out_->try_get();
            if (!message) return fail(*failure);
        }
        // A single error message from any worker ends the whole import; results already stored are
        // not written.
        if (message->is_error()) return fail(std::string(message->error_text()));
        if (!message->is_data()) return fail("Unknown result");
        if (!store_result(*message)) return fail("Unknown result");
    }
}

// Stops the workers first, then drops the data file without committing it.
PollResult Generator::fail(std::string text) {
    shutdown_processes();
    busy_ = false;
    data_file_.reset();
    return PollResult::error(std::move(text));
}

PollResult Generator::finish_import() {
    // Every job is done, so the workers only wait for work: they end while the
    // data file is written, and are joined after it.
    stop_processes();
    // The writer goes with this import, whatever happens.
    const std::unique_ptr<AtomicFileWriter> data_file = std::move(data_file_);
    std::optional<std::string> write_failure;
    try {
        // Thrown inside the try block so that a missing writer takes the same path as a failed
        // write.
        if (!data_file) throw DataFileWriteError("the data file was not prepared");
        write_data_file(*data_file, DataFileContent{parameters_, file_list_, result_table_, version::program_build()});
        // If the commit throws, data_file_path_ keeps the earlier name, which the error text then
        // shows.
        data_file_path_ = commit_data_file(*data_file, output_name_);
    } catch (const std::exception& error) {
        write_failure = "Error: Could not write the analysis data file " + shown_text(data_file_path_) + "\n" +
                        shown_text(error.what());
    }
    // Needed on success and on write failure alike, so it comes before the two are told apart.
    shutdown_processes();
    busy_ = false;
    if (write_failure) return PollResult::error(std::move(*write_failure));
    // The data file is complete: a report that cannot be drawn is only a warning.
    std::optional<std::string> warning;
    // Has its own try block, because an exception from the exporter must not turn a committed data
    // file into a failed import.
    try {
        Status exported = image_exporter_->start(data_file_path_, text_or(parameters_, "title", ""),
                                                 text_or(parameters_, "qth_name", "not set"));
        if (!exported) warning = exported.message();
    } catch (const std::exception& error) {
        warning = "Error: The report image could not be drawn: " + shown_text(error.what());
    }
    return PollResult::done(data_file_path_, std::move(warning));
}

}  // namespace brellix
