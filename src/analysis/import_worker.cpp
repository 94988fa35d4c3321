/*
 * Runs the worker threads of an import: each takes jobs from an input queue, calls the matching
 * kernel and puts a result or an error message on the output queue. ProcessingBlock owns the
 * thread and its queue handles, and _worker_func is the loop inside it. State for each kind of job
 * is built from the first such job and reused for later ones. Calibration jobs also need a slot
 * from the CalibrationSlots shared between workers, which limits how many run at once. A worker
 * leaves its loop on an end message, which it forwards, or on a stop request.
 */
#include "analysis/import_worker.h"

#include <algorithm>
#include <optional>
#include <unistd.h>

#include "analysis/import_calibration.h"
#include "analysis/import_constants.h"
#include "analysis/import_f10k.h"
#include "analysis/import_f5k.h"
#include "analysis/import_f9k.h"
#include "analysis/import_ffm.h"
#include "analysis/import_fmw.h"
#include "analysis/import_read_ahead.h"
#include "platform/osapi_process.h"

namespace brellix {

namespace {

// Bytes per transform point of a running calibration job: the samples as read and
// joined, the window, the transform and the accumulated spectrum, with headroom.
constexpr std::uint64_t kCalibrationBytesPerPoint = 64;

using Kernel = Outcome<AnalysisRowRecord> (*)(const AnalysisJob&, KernelWorkData&);

// One worker's state per kind of job, made from the first job of that kind.
struct WorkData {
    // The state for 5K and 1K is kept apart although both use the same kernel, because each is
    // built from the first job of its own method.
    std::optional<KernelWorkData> f10k, mw, f9k, f5k, f1k, fm;
    std::optional<CalibrationWorkData> calibration;
};

// Both pointers are null for an unknown method. Otherwise work_data points into the worker's own
// WorkData and must not outlive it.
struct KernelChoice {
    Kernel kernel = nullptr;
    std::optional<KernelWorkData>* work_data = nullptr;
};

KernelChoice kernel_for(std::string_view method, WorkData& work) {
    if (method == ImportMethod::CARRIER_10K) return {&import_f10k::do_analysis, &work.f10k};
    if (method == ImportMethod::CARRIER_MW) return {&import_fmw::do_analysis, &work.mw};
    if (method == ImportMethod::CARRIER_9K) return {&import_f9k::do_analysis, &work.f9k};
    if (method == ImportMethod::CARRIER_5K) return {&import_f5k::do_analysis, &work.f5k};
    if (method == ImportMethod::CARRIER_1K) return {&import_f5k::do_analysis, &work.f1k};
    if (method == ImportMethod::CARRIER_FM) return {&import_ffm::do_analysis, &work.fm};
    return {};
}

// A failed job becomes an error message on the same queue as the results, so the worker can go on
// with the next job.
template <typename Record>
ResultMessage outcome_message(Outcome<Record>&& outcome) {
    if (outcome) return ResultMessage::data_message(ImportResult(std::move(outcome).value()));
    return ResultMessage::error_message(outcome.message());
}

// Takes over a slot that has already been acquired and gives it back when the scope ends, even if
// the calibration throws. Creating one without a successful acquire would raise the count above
// its limit.
class SlotGuard {
public:
    explicit SlotGuard(CalibrationSlots& slots) : slots_(slots) {}
    ~SlotGuard() { slots_.release(); }
    SlotGuard(const SlotGuard&) = delete;
    SlotGuard& operator=(const SlotGuard&) = delete;

private:
    CalibrationSlots& slots_;
};

}  // namespace

std::string worker_id_string(std::size_t worker_index) {
    static constexpr std::string_view letters = "ABCDEFGHIJKLMNOP";
    // The letters repeat after 16 workers: index 0 gives "_A", 15 gives "_P" and 16 gives "_A"
    // again, so the text alone does not identify a worker.
    return std::string("_") + letters[worker_index % letters.size()];
}

bool CalibrationSlots::acquire(std::stop_token stop) {
    std::unique_lock lock(mutex_);
    // The wait returns the state of the condition, so false means that a stop was requested while
    // no slot was free. In that case nothing was taken and nothing may be released.
    if (!freed_.wait(lock, stop, [&] { return available_ > 0; })) return false;
    --available_;
    return true;
}

void CalibrationSlots::release() {
    {
        std::lock_guard lock(mutex_);
        ++available_;
    }
    // Notifies after the lock is gone, so the woken worker does not run straight into a mutex that
    // is still held.
    freed_.notify_one();
}

// Lets calibration jobs fill at most half of the memory, but always allows one and never more than
// there are workers. With 16 GiB and 16,777,216 frames a job counts as 1 GiB and 8 fit: 12 workers
// get 8 slots, 4 workers get 4.
std::size_t calibration_slot_count(std::int64_t fft_frames, std::size_t workers, std::uint64_t physical_memory_bytes) {
    const std::uint64_t per_job = std::max<std::uint64_t>(1, static_cast<std::uint64_t>(std::max<std::int64_t>(fft_frames, 1)) *
                                                                 kCalibrationBytesPerPoint);
    const std::uint64_t fitting = physical_memory_bytes / 2 / per_job;
    return static_cast<std::size_t>(std::clamp<std::uint64_t>(fitting, 1, std::max<std::size_t>(workers, 1)));
}

std::uint64_t physical_memory_bytes() {
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long page_size = ::sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || page_size <= 0) return std::uint64_t{4} << 30;  // a modest machine when unknown
    // Widened before the multiplication, since the product can exceed a 32-bit long.
    return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(page_size);
}

void _worker_func(const std::string& idstring, MessageQueue<JobMessage>& queue_in,
                  MessageQueue<ResultMessage>& queue_out, CalibrationSlots& calibration_slots,
                  std::stop_token stop, std::size_t read_ahead_files) {
    (void)idstring;
    // A refusal leaves the worker at the priority it has.
    (void)osapi_process::set_priority(osapi_process::PRIO_BELOW_NORMAL);
    WorkData work;
    ReadAhead read_ahead(read_ahead_files);
    while (!stop.stop_requested()) {
        std::optional<JobMessage> request = queue_in.get(stop);
        if (!request) return;
        if (!request->is_data()) {
            // Passing the end message on tells the reader of the output queue that this worker has
            // finished. A return caused by a stop request sends nothing.
            queue_out.put(ResultMessage::forwarded(*request));
            return;
        }
        if (auto* job = std::get_if<AnalysisJob>(request->data())) {
            // Calibration jobs are queued before every analysis job: their large
            // buffers are not needed any more.
            work.calibration.reset();
            const KernelChoice choice = kernel_for(job->import_method, work);
            if (!choice.kernel) {
                queue_out.put(ResultMessage::error_message("Unknown import method " + job->import_method));
                continue;
            }
            // Later jobs of the same method reuse this state, so it has to suit all of them and
            // not just the first.
            if (!*choice.work_data) choice.work_data->emplace(*job);
            // Announced before the kernel starts, so that the system can begin reading while the
            // kernel is still setting up.
            read_ahead.announce(job->file_format, job->measurement_list);
            queue_out.put(outcome_message(choice.kernel(*job, **choice.work_data)));
        } else {
            const auto& calibration_job = std::get<CalibrationJob>(*request->data());
            // Taken before the calibration state is created, so a worker that has to wait for its
            // first slot has not built any yet. A stop during the wait drops the job without a
            // result.
            if (!calibration_slots.acquire(stop)) return;
            SlotGuard slot(calibration_slots);
            if (!work.calibration) work.calibration.emplace(calibration_job);
            read_ahead.announce(calibration_job.file_format, calibration_job.measurement_list);
            queue_out.put(outcome_message(import_calibration::do_calibration(calibration_job, *work.calibration)));
        }
    }
}

ProcessingBlock::ProcessingBlock(std::string idstring, QueueHandle<ResultMessage> queue_output,
                                 std::shared_ptr<CalibrationSlots> calibration_slots)
    : ProcessingBlock(std::move(idstring), make_queue<JobMessage>(), std::move(queue_output),
                      std::move(calibration_slots)) {}

ProcessingBlock::ProcessingBlock(std::string idstring, QueueHandle<JobMessage> queue_input,
                                 QueueHandle<ResultMessage> queue_output,
                                 std::shared_ptr<CalibrationSlots> calibration_slots, std::size_t read_ahead_files)
    : idstring_(std::move(idstring)),
      queue_input_(std::move(queue_input)),
      queue_output_(std::move(queue_output)),
      worker_(
          std::string(kImportWorkerName),
          [id = idstring_, in = queue_input_, out = queue_output_, slots = std::move(calibration_slots),
           read_ahead_files](std::stop_token stop) {
              // The captured copies come from members, which therefore have to be declared before
              // worker_ in the class.
              _worker_func(id, *in, *out, *slots, std::move(stop), read_ahead_files);
          },
          [out = queue_output_](const std::string& crash_report) {
              // A crash of the thread arrives as an ordinary error message, so whoever reads the
              // results learns of it without watching the thread.
              out->put(ResultMessage::error_message(crash_report));
          }) {}

void ProcessingBlock::set_job(JobMessage task) { queue_input_->put(std::move(task)); }

// Acts on the input queue alone: a job already taken by the worker runs to its end, and the thread
// then waits for more.
void ProcessingBlock::cancel() { queue_input_->clear(); }

// One end message stops one worker, so blocks that share an input queue need one each.
void ProcessingBlock::send_end() { queue_input_->put(JobMessage::end_message()); }

bool ProcessingBlock::join_for(std::chrono::nanoseconds timeout) { return worker_.join_for(timeout); }

}  // namespace brellix
