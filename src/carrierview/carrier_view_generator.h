#pragma once
// The carrier-view generator of a loaded data set: plans one line per time step
// of a request, has the lines computed by line workers, collects them on the
// window's polls and stores the finished view as an entry of the analysis's
// carrier-view storage; a view whose key is stored already is not computed again.
// Everything here runs on the GUI thread; only the workers compute.
//
// Workers: one per processor, at most `max_threads` when that is above 0; a
// background generation then leaves 4 out when more than 8 remain and 2 more when
// 4 or more remain (12 processors give 6, 9 give 3). They start before the plan is
// made and get every job at once, in contiguous runs.
//
// A worker's failure ends the generation without waiting for the jobs dealt: the
// waiting jobs are dropped, the lines under way abandoned, and the poll reports
// the crash text. The program goes on.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "carrierview/analysis_levels.h"
#include "carrierview/carrier_view_job.h"
#include "carrierview/carrier_view_pictures.h"
#include "carrierview/carrier_view_plan.h"
#include "carrierview/carrier_view_request.h"
#include "carrierview/line_worker.h"
#include "model/data_container.h"
#include "platform/outcome.h"

namespace brellix::carrierview {

struct PollResult {
    enum class Kind {
        WAIT,              // `fraction` of the lines are in
        DONE,              // stored under `key`
        DONE_FROMSTORAGE,  // was stored under `key` already
        ERROR,             // `text`: a worker's crash report, or why the view could not be stored
        QUITTING,          // cancelled
        EMPTY,             // `text`: no time step of the range could be read
    };
    Kind kind = Kind::WAIT;
    double fraction = 0.0;
    std::string key;
    std::string text;

    static PollResult of(Kind kind, std::string key = {}, std::string text = {}, double fraction = 0.0) {
        PollResult result;
        result.kind = kind;
        result.key = std::move(key);
        result.text = std::move(text);
        result.fraction = fraction;
        return result;
    }
};

struct GeneratorOptions {
    ReaderFactory open_reader = recording_reader_factory();
    std::function<bool(const std::string& path)> file_exists = recording_file_exists;
};

// Workers of a generation on `cpus` processors.
std::size_t generation_worker_count(unsigned cpus, int max_threads, bool background);
// The worker of job n of `jobs` on `workers`: floor(n × workers / jobs).
std::size_t worker_of_job(std::size_t n, std::size_t jobs, std::size_t workers);

inline constexpr const char* kEmptyPlanText =
    "No recording holds the samples of this carrier view: nothing was generated.";

// What the generation tasks need of a generator: the program's Generator, or a
// scripted one in tests.
class GenerationEngine {
public:
    virtual ~GenerationEngine() = default;
    virtual void set_max_threads(int max_threads) = 0;
    virtual void start(const CarrierViewRequest& request) = 0;
    virtual PollResult poll_result() = 0;
    virtual bool is_busy() const = 0;
    virtual void cancel() = 0;
    virtual Outcome<std::shared_ptr<CarrierViewPictures>> get_image_table(const std::string& key,
                                                                          int base_frequency_zoom) const = 0;
};

class Generator final : public GenerationEngine {
public:
    // The clock-compensation offset in Hz of a channel (kHz) at a date.
    using FrequencyOffset = std::function<double(double frequency_khz, UtcTime date)>;

    // `storage` is the live mapping of the analysis (it must outlive the generator).
    Generator(SharedDataContainer data, std::shared_ptr<const AnalysisLevels> levels, nlohmann::ordered_json& storage,
              FrequencyOffset frequency_offset, GeneratorOptions options = {});
    // Ends the workers of a generation still running.
    ~Generator();
    Generator(const Generator&) = delete;
    Generator& operator=(const Generator&) = delete;

    // Takes effect at the next start.
    void set_max_threads(int max_threads) override { max_threads_ = max_threads; }
    int max_threads() const { return max_threads_; }

    // Begins a generation; returns once the jobs are planned and dealt (or at once
    // when the view is stored already).
    void start(const CarrierViewRequest& request) override;
    // Takes every line that has arrived; see PollResult.
    PollResult poll_result() override;
    bool is_busy() const override { return busy_; }
    // Ends the workers (their lines under way are dropped); later polls answer QUITTING.
    void cancel() override;

    // The pictures of a stored view; a failure says why it cannot be shown.
    Outcome<std::shared_ptr<CarrierViewPictures>> get_image_table(const std::string& key,
                                                                  int base_frequency_zoom) const override;

    const std::string& key() const { return key_; }
    const std::vector<CarrierViewJob>& jobs() const { return jobs_; }
    std::size_t worker_count() const { return blocks_.size(); }
    // Jobs dealt to each worker of the running generation.
    const std::vector<std::size_t>& jobs_per_worker() const { return jobs_per_worker_; }
    const LineQueue& output_queue() const { return queue_processor_out_; }

private:
    void start_processes(bool background);
    // Stops every worker: `abandon` drops the lines under way as well.
    void shutdown_processes(bool abandon);
    PollResult finish();
    Status store_result();

    SharedDataContainer data_;
    std::shared_ptr<const AnalysisLevels> levels_;
    nlohmann::ordered_json& storage_;
    FrequencyOffset frequency_offset_;
    GeneratorOptions options_;
    int max_threads_ = 0;
    bool busy_ = false;
    bool quitting_ = false;
    bool keeping_awake_ = false;

    CarrierViewRequest request_;
    std::string key_;
    std::vector<CarrierViewJob> jobs_;
    std::vector<std::optional<SpectrumLine>> result_table_;
    std::size_t jobs_done_ = 0;
    std::vector<std::unique_ptr<ProcessingBlock>> blocks_;
    std::vector<std::size_t> jobs_per_worker_;
    LineQueue queue_processor_out_;
};

}  // namespace brellix::carrierview
