/*
 * Runs a line worker, which takes jobs from an input queue, reads their frames from the recordings
 * and puts each finished line, with its job's index, on an output queue. ProcessingBlock holds the
 * worker and its input queue, and steers it from outside through set_job(), cancel(), stop() and
 * quit(). Failures reach the same output queue as error messages. An end message, a stop or a
 * failed job ends the worker, and jobs still queued then are not worked.
 */
#include "carrierview/line_worker.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <utility>

#include "carrierview/line_computer.h"
#include "platform/debug.h"
#include "platform/failure_trace.h"
#include "platform/osapi_process.h"
#include "recording/sdr_data_file.h"

namespace brellix::carrierview {

namespace {

// The frames of one job from its one or two recordings. The reader stays open
// from job to job and is replaced only when a job starts in another recording;
// a job that runs into the next recording leaves that one open for the next job.
class RecordingSamples final : public JobSamples {
public:
    explicit RecordingSamples(const ReaderFactory& open_reader) : open_reader_(open_reader) {}

    void begin(const CarrierViewJob& job) {
        if (job.file_list.empty()) throw std::invalid_argument("a carrier view job names no recording");
        // Set before open(), which reads the file format through it. Only the address is kept, so
        // the job must live until its last next().
        job_ = &job;
        open(job.file_list[0]);
        std::int64_t frames = job.sample_num_input;
        // A job of 1000 frames from offset 9500 of a recording of 10000 takes 500 frames here and
        // leaves 500 for the second recording.
        if (frames + job.file1_frame_offset > file_->frames()) frames = file_->frames() - job.file1_frame_offset;
        file_->seek(job.file1_frame_offset);
        first_left_ = frames;
        second_left_ = job.file_list.size() > 1 ? job.sample_num_input - frames : 0;
        in_second_ = false;
    }

    // One call does not cross from one recording into the other: it returns at most the rest of
    // the first, and the call after that opens the second.
    std::size_t next(std::span<std::complex<float>> destination) override {
        if (first_left_ <= 0 && second_left_ > 0 && !in_second_) {
            // The tail of one recording joins the head of the next directly.
            in_second_ = true;
            // With the name cleared, open() does not take its early return, so the second
            // recording gets a fresh reader even when it is listed under the first one's name.
            current_filepath_.clear();
            open(job_->file_list[1]);
            file_->seek(0);
        }
        std::int64_t& left = in_second_ ? second_left_ : first_left_;
        // The line wants more frames than its recordings hold.
        if (left <= 0) throw BRLXReadBeyondFileEndException("the recording " + current_filepath_ + " ends before the line");
        const auto frames = std::min<std::int64_t>(left, static_cast<std::int64_t>(destination.size()));
        const std::size_t rows = file_->read_into(
            std::span(reinterpret_cast<float*>(destination.data()), 2 * static_cast<std::size_t>(frames)), frames);
        left -= static_cast<std::int64_t>(rows);
        return rows;
    }

private:
    void open(const std::string& path) {
        if (path == current_filepath_ && file_) return;
        if (file_) file_->close();
        file_.reset();
        // Set before the opening, so that current_path() names this recording if the opening
        // fails. The old reader is gone by now, so no more than one is held at a time.
        current_filepath_ = path;
        file_ = open_reader_(current_filepath_, job_->file_format);
        if (!file_) throw std::runtime_error("no reader for the recording " + path);
    }

public:
    // The recording read last, or being opened.
    const std::string& current_path() const { return current_filepath_; }

private:

    // Kept by reference, so the factory must outlive this object.
    const ReaderFactory& open_reader_;
    const CarrierViewJob* job_ = nullptr;
    std::string current_filepath_;
    std::unique_ptr<SampleReader> file_;
    std::int64_t first_left_ = 0;
    std::int64_t second_left_ = 0;
    bool in_second_ = false;
};

// What went wrong with a recording, in words for the user's box.
std::string failure_in_words(const std::string& path, std::exception_ptr failure) {
    // The error_code form of exists() reports trouble through `error` instead of throwing while
    // another failure is being put into words.
    std::error_code error;
    if (!path.empty() && !std::filesystem::exists(path, error)) return "It was not found.";
    try {
        // Rethrown only to sort the failure by its type. The handlers that return nothing fall
        // through to the text about the early end.
        std::rethrow_exception(failure);
    } catch (const BRLXFileOpenFailedException&) {
        return "It could not be opened.";
    } catch (const BRLXSeekBeyondFileEndException&) {
    } catch (const BRLXReadBeyondFileEndException&) {
    } catch (const BRLXFileReadFailedException&) {
        // A regular file that reads short is shorter than its header says.
    } catch (...) {
        return "It could not be read.";
    }
    return "It ends before the samples that the data file names:\nthe recording may have been cut short or replaced.";
}

}  // namespace

std::string recording_failure_text(const std::string& path, std::exception_ptr failure) {
    return "The carrier view could not be made from the recording\n" + std::filesystem::path(path).filename().string() +
           "\n" + failure_in_words(path, failure);
}

ReaderFactory recording_reader_factory() {
    return [](const std::string& path, const std::string& format) { return get_data_file(path, format); };
}

void _worker_func(const std::string& idstring, bool background, MessageQueue<JobMessage>& queue_in,
                  MessageQueue<LineMessage>& queue_out, const ReaderFactory& open_reader, std::stop_token stop) {
    // A refusal leaves the worker at the priority it has.
    (void)osapi_process::set_priority(background ? osapi_process::PRIO_IDLE : osapi_process::PRIO_BELOW_NORMAL);
    LineComputer computer;
    RecordingSamples samples(open_reader);
    while (true) {
        std::optional<JobMessage> request = queue_in.get(stop);
        // Ends without a message, whereas an end message is passed on to the reader of the output
        // queue.
        if (!request) return;
        if (!request->is_data()) {
            queue_out.put(LineMessage::forwarded(*request));
            debug_print("Shutting down process " + idstring);
            return;
        }
        const CarrierViewJob& job = *request->data();
        std::optional<SpectrumLine> line;
        try {
            // Inside the try, so that a recording that cannot be opened is reported like one that
            // fails while being read.
            samples.begin(job);
            line = computer.compute(job, samples, stop);
        } catch (...) {
            // The user gets words for the box; the trace goes to the debug output.
            debug_print(crash_report_text(kLineWorkerName, std::current_exception()));
            queue_out.put(LineMessage::error_message(recording_failure_text(samples.current_path(), std::current_exception())));
            return;
        }
        // compute() gives no line only after a stop request; nothing is put out for the unfinished
        // job.
        if (!line) return;
        queue_out.put(LineMessage::data_message(LineResult{job.index, std::move(*line)}));
    }
}

// The worker's function copies idstring_, not the parameter, which has been moved from by then. It
// also captures its own copies of both queue handles.
ProcessingBlock::ProcessingBlock(std::string idstring, bool background, LineQueue queue_output,
                                 ReaderFactory open_reader)
    : idstring_(std::move(idstring)),
      queue_input_(make_queue<JobMessage>()),
      queue_output_(std::move(queue_output)),
      worker_(
          std::string(kLineWorkerName),
          [id = idstring_, background, in = queue_input_, out = queue_output_,
           open = std::move(open_reader)](std::stop_token stop) {
              _worker_func(id, background, *in, *out, open, std::move(stop));
          },
          [out = queue_output_](const std::string& crash_report) {
              // A crash report goes out on the queue of the lines, so whoever reads them learns of
              // it too.
              out->put(LineMessage::error_message(crash_report));
          }) {}

void ProcessingBlock::set_job(JobMessage task) { queue_input_->put(std::move(task)); }

// Drops the jobs still waiting; the one being computed goes on, and its line is still put out.
void ProcessingBlock::cancel() { queue_input_->clear(); }

void ProcessingBlock::stop() {
    // Cleared first, so that a worker finishing its line just now finds no old job to start before
    // the stop request reaches it.
    queue_input_->clear();
    worker_.request_stop();
}

void ProcessingBlock::quit() {
    // If the worker has already ended, this message stays unread and the join below succeeds at
    // once.
    queue_input_->put(JobMessage::end_message());
    while (!worker_.join_for(std::chrono::milliseconds(1))) {
        // What is taken off here is lost, so lines that are still wanted must be read before
        // quit() is called. The loop ends with the join, so the worker's last messages may remain
        // in the output queue.
        if (!queue_output_->empty()) (void)queue_output_->try_get();
    }
}

std::string worker_idstring(std::size_t i) {
    static constexpr std::string_view first = " ABCDEFGHIJKLMNOP";
    static constexpr std::string_view second = "ABCDEFGHIJKLMNOP";
    return {first[(i >> 16) % 16], second[i % 16]};
}

}  // namespace brellix::carrierview
