#pragma once
// The workers of an import: the messages between the generator and its workers,
// the job loop that runs each job through the kernel of its method or the clock
// calibration, and one worker with its own input queue.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <variant>

#include "analysis/import_jobs.h"
#include "analysis/import_read_ahead.h"
#include "platform/message_queue.h"
#include "platform/worker.h"
#include "platform/worker_message.h"

namespace brellix {

using ImportJob = std::variant<AnalysisJob, CalibrationJob>;
using ImportResult = std::variant<AnalysisRowRecord, CalibrationRecord>;
// A job to a worker, or the end of its work.
using JobMessage = WorkerMessage<ImportJob>;
// A result or a failure text from a worker; its end message comes back too.
using ResultMessage = WorkerMessage<ImportResult>;

// Every worker's process name in its crash report.
inline constexpr std::string_view kImportWorkerName = "_worker_func";

// "_A" for worker 0 ... "_P" for worker 15, then "_A" again.
std::string worker_id_string(std::size_t worker_index);

// A limit on the large calibration transforms running at once: each needs memory
// in proportion to its length (2^24 points at 10 MS/s), however many workers run.
class CalibrationSlots {
public:
    explicit CalibrationSlots(std::size_t slots) : available_(slots) {}

    // Waits for a free slot; false when a stop was requested first.
    bool acquire(std::stop_token stop);
    void release();

private:
    std::mutex mutex_;
    std::condition_variable_any freed_;
    std::size_t available_;
};

// How many calibration jobs of `fft_frames` points may run at once: as many as
// half the physical memory holds, at least one, at most one per worker.
std::size_t calibration_slot_count(std::int64_t fft_frames, std::size_t workers, std::uint64_t physical_memory_bytes);
std::uint64_t physical_memory_bytes();


// The job loop of one worker: lowers its priority, then runs the jobs of its input
// queue one by one and puts one outcome message per job on the output queue. The
// first message that is not a job is put back on the output queue and ends the
// loop; a stop request ends it after the current job, or at once while it waits
// for a job or a calibration slot. Failures of the kernels and readers are thrown
// (the worker's crash wrapper reports them).
// `read_ahead_files` is the worker's share of the open-file limit for its hints.
void _worker_func(const std::string& idstring, MessageQueue<JobMessage>& queue_in,
                  MessageQueue<ResultMessage>& queue_out, CalibrationSlots& calibration_slots,
                  std::stop_token stop, std::size_t read_ahead_files = ReadAhead::kMaxOpenFiles);

// One worker thread with an input queue (its own, or one all workers of an import
// take their jobs from) and the import's shared output queue.
class ProcessingBlock {
public:
    ProcessingBlock(std::string idstring, QueueHandle<ResultMessage> queue_output,
                    std::shared_ptr<CalibrationSlots> calibration_slots);
    ProcessingBlock(std::string idstring, QueueHandle<JobMessage> queue_input, QueueHandle<ResultMessage> queue_output,
                    std::shared_ptr<CalibrationSlots> calibration_slots,
                    std::size_t read_ahead_files = ReadAhead::kMaxOpenFiles);

    // Puts a message on the worker's input queue; never waits.
    void set_job(JobMessage task);
    // Drops every message still waiting in the input queue (a shared one too).
    void cancel();
    // Asks the worker to end after its current job (in queue order).
    void send_end();
    // Asks the worker to end as soon as its current job is done, or at once when
    // it waits.
    void request_stop() { worker_.request_stop(); }
    // Waits at most `timeout` for the worker to end.
    bool join_for(std::chrono::nanoseconds timeout);

    bool ended() const { return worker_.ended(); }
    bool crashed() const { return worker_.crashed(); }
    std::string crash_report() const { return worker_.crash_report(); }
    const std::string& idstring() const { return idstring_; }

private:
    std::string idstring_;
    QueueHandle<JobMessage> queue_input_;
    QueueHandle<ResultMessage> queue_output_;
    Worker worker_;
};

}  // namespace brellix
