/*
 * Makes a carrier view picture with a set of workers and keeps it in the caller's JSON storage
 * under a key derived from the request. start plans one job per line and spreads the jobs over the
 * workers, which send their lines back through a shared queue. The owner then calls poll_result
 * repeatedly. Each call takes in what has arrived, and the one that finds all lines present stops
 * the workers, builds the master image and stores it. get_image_table later turns a stored entry
 * back into pictures.
 */
#include "carrierview/carrier_view_generator.h"

#include <algorithm>
#include <utility>

#include "carrierview/carrier_view_storage.h"
#include "carrierview/carrier_view_texts.h"
#include "carrierview/master_image.h"
#include "platform/osapi_hibernation_inhibit.h"
#include "platform/worker.h"

namespace brellix::carrierview {

// Gives at least one worker, even if the processor count is reported as 0. A max_threads of 0 or
// less sets no limit.
std::size_t generation_worker_count(unsigned cpus, int max_threads, bool background) {
    std::size_t count = std::max(1u, cpus);
    if (max_threads > 0) count = std::min(count, static_cast<std::size_t>(max_threads));
    if (background) {
        // Both reductions can apply in turn: in the background 16 becomes 12 and then 10, 8
        // becomes 6, and 3 stays 3.
        if (count > 8) count -= 4;
        if (count >= 4) count -= 2;
    }
    return count;
}

// Gives each worker a run of neighbouring jobs: 10 jobs on 4 workers are shared out as 3, 2, 3 and
// 2. For n below jobs the result is below workers, so it is a valid index.
std::size_t worker_of_job(std::size_t n, std::size_t jobs, std::size_t workers) {
    return jobs == 0 ? 0 : n * workers / jobs;
}

// The storage is kept by reference, so it must outlive the generator. Empty functions in the
// arguments are replaced by defaults here, so later code can use them without a test.
Generator::Generator(SharedDataContainer data, std::shared_ptr<const AnalysisLevels> levels,
                     nlohmann::ordered_json& storage, FrequencyOffset frequency_offset, GeneratorOptions options)
    : data_(std::move(data)),
      levels_(std::move(levels)),
      storage_(storage),
      frequency_offset_(std::move(frequency_offset)),
      options_(std::move(options)) {
    if (!frequency_offset_) frequency_offset_ = [](double, UtcTime) { return 0.0; };
    if (!options_.file_exists) options_.file_exists = recording_file_exists;
    if (!options_.open_reader) options_.open_reader = recording_reader_factory();
}

Generator::~Generator() { shutdown_processes(true); }

void Generator::start(const CarrierViewRequest& request) {
    quitting_ = false;
    busy_ = true;
    request_ = request;
    key_ = carrier_view_key(request.frequency_khz, request.parameters, request.time_range);
    // Nothing is started for a view already stored. The next poll finds the key and reports
    // DONE_FROMSTORAGE.
    if (storage_.is_object() && storage_.contains(key_)) return;

    // Must come before the jobs are handed out, because the distribution uses the number of
    // blocks.
    start_processes(request.background);
    jobs_.clear();
    // Without data or a sampling rate the job list stays empty, and the first poll ends with
    // EMPTY.
    if (data_ && data_->sampling_rate_hz) {
        const LineSizes sizes = line_sizes(*data_->sampling_rate_hz, request.parameters.bandwidth_hz,
                                           request.parameters.resolution_hz);
        jobs_ = plan_jobs(*data_, request, sizes, PlanContext{frequency_offset_, options_.file_exists});
    }
    jobs_done_ = 0;
    // One empty slot per job. A worker's line finds its slot by the job's index, so lines may
    // arrive in any order.
    result_table_.assign(jobs_.size(), std::nullopt);
    jobs_per_worker_.assign(blocks_.size(), 0);
    for (std::size_t n = 0; n < jobs_.size(); ++n) {
        const std::size_t worker = worker_of_job(n, jobs_.size(), blocks_.size());
        ++jobs_per_worker_[worker];
        blocks_[worker]->set_job(JobMessage::data_message(jobs_[n]));
    }
}

void Generator::start_processes(bool background) {
    shutdown_processes(true);
    const std::size_t count = generation_worker_count(cpu_count(), max_threads_, background);
    // A new queue for each generation keeps late messages of earlier workers out of the new
    // result.
    queue_processor_out_ = make_queue<LineMessage>();
    for (std::size_t i = 0; i < count; ++i)
        blocks_.push_back(std::make_unique<ProcessingBlock>(worker_idstring(i), background, queue_processor_out_,
                                                            options_.open_reader));
    osapi_hibernation_inhibit::enable();
    keeping_awake_ = true;
}

// Every block is told to stop or cancel before the first one is quit. Calling this again is
// harmless: the block list is then empty, and the flag pairs each enable of the hibernation lock
// with one disable.
void Generator::shutdown_processes(bool abandon) {
    for (auto& block : blocks_) {
        if (abandon)
            block->stop();
        else
            block->cancel();
    }
    for (auto& block : blocks_) block->quit();
    blocks_.clear();
    if (keeping_awake_) {
        osapi_hibernation_inhibit::disable();
        keeping_awake_ = false;
    }
}

PollResult Generator::poll_result() {
    using Kind = PollResult::Kind;
    // The order of these tests matters: a cancelled generation reports QUITTING even if its view
    // is stored, and a stored view counts before the busy test, so polling again after DONE gives
    // DONE_FROMSTORAGE and not an error.
    if (quitting_) {
        busy_ = false;
        return PollResult::of(Kind::QUITTING);
    }
    if (storage_.is_object() && storage_.contains(key_)) {
        busy_ = false;
        return PollResult::of(Kind::DONE_FROMSTORAGE, key_);
    }
    if (!busy_) return PollResult::of(Kind::ERROR, key_, "The carrier view generation has ended without a result.");
    while (true) {
        // Tested before the queue is read, so an empty plan finishes at once and the progress
        // division below never divides by zero. With 3 of 12 lines in, progress is 0.25.
        if (jobs_done_ == jobs_.size()) return finish();
        if (!queue_processor_out_) return PollResult::of(Kind::WAIT);
        std::optional<LineMessage> message = queue_processor_out_->try_get();
        if (!message)
            return PollResult::of(Kind::WAIT, {}, {}, static_cast<double>(jobs_done_) / static_cast<double>(jobs_.size()));
        if (LineResult* line = message->data()) {
            // A line with an unknown index or for a filled slot is ignored. The counter therefore
            // equals the number of filled slots, which store_result relies on.
            if (line->index < result_table_.size() && !result_table_[line->index]) {
                result_table_[line->index] = std::move(line->line);
                ++jobs_done_;
            }
            continue;
        }
        shutdown_processes(true);
        if (!message->is_error()) {
            // A message no worker sends while it has jobs: the generation stays
            // busy until it is cancelled.
            return PollResult::of(Kind::ERROR, key_, "Unknown result");
        }
        busy_ = false;
        return PollResult::of(Kind::ERROR, key_, message->error()->text);
    }
}

PollResult Generator::finish() {
    using Kind = PollResult::Kind;
    // The lines are all in, so the workers are cancelled here, not stopped as when work is
    // abandoned.
    shutdown_processes(false);
    busy_ = false;
    if (jobs_.empty()) return PollResult::of(Kind::EMPTY, key_, kEmptyPlanText);
    const Status stored = store_result();
    if (!stored) return PollResult::of(Kind::ERROR, key_, "The carrier view could not be stored: " + stored.message());
    return PollResult::of(Kind::DONE, key_, {}, 1.0);
}

// Needs every slot filled, as each is dereferenced without a test. It moves the lines out and
// clears the table, so it can run only once per generation.
Status Generator::store_result() {
    std::vector<SpectrumLine> rows;
    std::vector<UtcTime> date_list;
    rows.reserve(result_table_.size());
    for (std::size_t n = 0; n < jobs_.size(); ++n) {
        rows.push_back(std::move(*result_table_[n]));
        // Rows, dates and factors share the job order, so entry n of each belongs to the same
        // line.
        date_list.push_back(jobs_[n].date);
    }
    result_table_.clear();
    const std::optional<RowContrast> contrast = levels_ ? levels_->contrast() : std::nullopt;
    std::vector<double> factors;
    factors.reserve(rows.size());
    for (const UtcTime date : date_list)
        factors.push_back(snr_factor(levels_ ? levels_->snr_for_date(request_.frequency_khz, date) : std::nullopt, contrast));
    const Image master = make_master_image(rows, factors, request_.parameters.marker_width);
    auto image_data = save_master_image(master);
    // Returns before the storage is touched, so a failed save leaves no partial entry.
    if (!image_data) return failed(image_data.message());
    // A storage that is not an object, such as null, is replaced by an empty one, since a key can
    // only be added to an object.
    if (!storage_.is_object()) storage_ = nlohmann::ordered_json::object();
    storage_[key_] = make_storage_entry(std::move(image_data).value(), date_list, request_);
    return succeeded();
}

void Generator::cancel() {
    // Stays set until the next start, so polls until then report QUITTING.
    quitting_ = true;
    shutdown_processes(true);
    busy_ = false;
}

Outcome<std::shared_ptr<CarrierViewPictures>> Generator::get_image_table(const std::string& key,
                                                                          int base_frequency_zoom) const {
    using Result = Outcome<std::shared_ptr<CarrierViewPictures>>;
    // The test also guards against a change: storage_ refers to a non-const object even in this
    // const method, and [] would insert a missing key.
    if (!storage_.is_object() || !storage_.contains(key)) return Result::failure("The carrier view is not stored.");
    const auto view = check_storage_entry(key, storage_[key]);
    if (!view) return Result::failure("The stored carrier view cannot be shown: " + view.message() + ".");
    auto master = load_master_image(storage_[key]["image_data"].get<std::string>());
    if (!master) return Result::failure("The stored carrier view cannot be shown: " + master.message() + ".");
    return Result::success(std::make_shared<CarrierViewPictures>(std::move(master).value(), view.value().date_list,
                                                                 base_frequency_zoom));
}

}  // namespace brellix::carrierview
