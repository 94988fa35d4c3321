#pragma once
// The line workers of a carrier-view generation. Each worker is a thread named
// "_worker_func" with its own job queue; all workers of a generation put their
// lines (and a crash report, should one fail) on one shared output queue. A
// worker takes jobs until the first message that is not a job, which it hands
// back on the output queue before it ends.

#include <chrono>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "carrierview/carrier_view_job.h"
#include "platform/message_queue.h"
#include "platform/worker.h"
#include "platform/worker_message.h"
#include "recording/sample_reader.h"

namespace brellix::carrierview {

// The name in every crash report of a line worker, whatever its own name.
inline constexpr std::string_view kLineWorkerName = "_worker_func";

struct LineResult {
    std::size_t index = 0;
    SpectrumLine line;
};

using JobMessage = WorkerMessage<CarrierViewJob>;
using LineMessage = WorkerMessage<LineResult>;
using JobQueue = QueueHandle<JobMessage>;
using LineQueue = QueueHandle<LineMessage>;

// Opens the sample reader of a recording (get_data_file without prefetch).
using ReaderFactory = std::function<std::unique_ptr<SampleReader>(const std::string& path, const std::string& format)>;
ReaderFactory recording_reader_factory();

// The box text of a line that failed on the recording at `path`: the recording's
// name and what went wrong, in words.
std::string recording_failure_text(const std::string& path, std::exception_ptr failure);

// The job loop of one worker: sets its priority (idle in the background, below
// normal otherwise), computes a line per job and ends at the first other message
// or at a stop request (the line under way is then dropped). A failure with a
// recording ends the worker with one error message naming it; anything else
// escapes to the crash wrapper.
void _worker_func(const std::string& idstring, bool background, MessageQueue<JobMessage>& queue_in,
                  MessageQueue<LineMessage>& queue_out, const ReaderFactory& open_reader, std::stop_token stop);

// One worker and its job queue.
class ProcessingBlock {
public:
    // Starts the worker at once.
    ProcessingBlock(std::string idstring, bool background, LineQueue queue_output,
                    ReaderFactory open_reader = recording_reader_factory());

    const std::string& idstring() const { return idstring_; }
    // Queues a message for the worker; never waits.
    void set_job(JobMessage task);
    // Drops every job still waiting; the line under way still comes.
    void cancel();
    // Drops the waiting jobs and the line under way: the worker ends within one
    // piece of its samples.
    void stop();
    // Sends the end and returns once the worker has ended, dropping at most one
    // message of the shared output queue per millisecond meanwhile.
    void quit();
    bool ended() const { return worker_.ended(); }

private:
    std::string idstring_;
    JobQueue queue_input_;
    LineQueue queue_output_;
    Worker worker_;
};

// Name of worker number i: " A" ... " P", then " A" again from the seventeenth.
std::string worker_idstring(std::size_t i);

}  // namespace brellix::carrierview
