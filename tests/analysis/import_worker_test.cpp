// The import worker: its job loop, its end and crash messages, and the limit on
// large calibration jobs.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stop_token>
#include <thread>

#include "analysis/import_worker.h"

namespace brellix {
namespace {

using namespace std::chrono_literals;

// Members are built in this order, and block is handed out and slots, so it must stay last. It is
// also destroyed first, while the queue and slots still exist. One slot is enough for a
// calibration job to run.
struct Worker {
    QueueHandle<ResultMessage> out = make_queue<ResultMessage>();
    std::shared_ptr<CalibrationSlots> slots = std::make_shared<CalibrationSlots>(1);
    ProcessingBlock block{"_A", out, slots};

    // Waits at most 10 s, so a silent worker fails the test instead of hanging it. EXPECT does not
    // leave the function, so a timeout yields an end message as a stand-by value.
    ResultMessage next() {
        auto message = out->get(10s);
        EXPECT_TRUE(message.has_value());
        return message ? std::move(*message) : ResultMessage::end_message();
    }
};

AnalysisJob job_reading(const std::string& path, std::string method = "f10k") {
    AnalysisJob job;
    job.import_method = std::move(method);
    job.file_format = "SDR Console";
    job.fft_frames = 16;
    job.measurement_list = {{Chunk{path, 0, 16}}};
    return job;
}

TEST(ImportWorker, IdStringsRepeatAfterSixteenWorkers) {
    EXPECT_EQ(worker_id_string(0), "_A");
    EXPECT_EQ(worker_id_string(15), "_P");
    EXPECT_EQ(worker_id_string(16), "_A");
}

TEST(ImportWorker, AnEndMessageComesBackAndEndsTheWorker) {
    Worker w;
    w.block.send_end();
    EXPECT_TRUE(w.next().is_end());
    EXPECT_TRUE(w.block.join_for(10s));
    EXPECT_FALSE(w.block.crashed());

    // An error message ends it the same way and comes back; later messages are not taken.
    Worker other;
    other.block.set_job(JobMessage::error_message("why"));
    // Queued behind the error message: had the worker taken it, a second result would sit in out
    // after the join. The emptiness check therefore has to follow join_for.
    other.block.set_job(JobMessage::data_message(job_reading("/no/such/recording.wav")));
    const ResultMessage back = other.next();
    EXPECT_EQ(back.tag(), "ERROR");
    EXPECT_EQ(back.error_text(), "why");
    EXPECT_TRUE(other.block.join_for(10s));
    EXPECT_TRUE(other.out->empty());
}

TEST(ImportWorker, AJobThatThrowsBecomesTheCrashReport) {
    CalibrationJob job;
    job.calibration.method = "Known_1";
    job.file_format = "SDR Console";
    job.fft_frames = 16;
    job.measurement_list = {{Chunk{"/no/such/recording.wav", 0, 16}}};
    Worker w;
    w.block.set_job(JobMessage::data_message(job));
    // The first copy stops the worker because its recording cannot be opened. The second shows
    // that the crash also ends the job loop, since it would otherwise leave another report.
    w.block.set_job(JobMessage::data_message(job));
    const ResultMessage report = w.next();
    ASSERT_TRUE(report.is_error());
    EXPECT_TRUE(report.error_text().starts_with("Crash in process _worker_func\n")) << report.error_text();
    EXPECT_TRUE(report.error_text().ends_with("\n"));
    // The report names the recording that failed.
    EXPECT_NE(report.error_text().find("/no/such/recording.wav"), std::string::npos) << report.error_text();
    EXPECT_TRUE(w.block.join_for(10s));
    EXPECT_TRUE(w.block.crashed());
    // One report, nothing for the job that never ran.
    EXPECT_TRUE(w.out->empty());
}

TEST(ImportWorker, AnUnknownMethodIsAnsweredNotSkipped) {
    Worker w;
    w.block.set_job(JobMessage::data_message(job_reading("/x.wav", "f2k")));
    const ResultMessage answer = w.next();
    ASSERT_TRUE(answer.is_error());
    EXPECT_EQ(answer.error_text(), "Unknown import method f2k");
    // An unknown method is an ordinary answer, not a crash: the same worker still takes this end
    // message and returns it.
    w.block.send_end();
    EXPECT_TRUE(w.next().is_end());
}

TEST(ImportWorker, WorkersOnOneQueueTakeTheJobsAStalledWorkerCannot) {
    // No calibration slot is ever free: the worker that takes the calibration job
    // waits until it is stopped, and the other one answers every later job.
    auto in = make_queue<JobMessage>();
    auto out = make_queue<ResultMessage>();
    auto slots = std::make_shared<CalibrationSlots>(0);
    ProcessingBlock stalled("_A", in, out, slots);
    ProcessingBlock free("_B", in, out, slots);
    CalibrationJob calibration;
    calibration.file_format = "SDR Console";
    in->put(JobMessage::data_message(calibration));
    // Either block may take the calibration job, whichever reaches the queue first, and the test
    // holds both ways. The other block must then give all five answers alone.
    for (int n = 0; n < 5; ++n) in->put(JobMessage::data_message(job_reading("/x.wav", "f2k")));
    for (int n = 0; n < 5; ++n) {
        const auto answer = out->get(10s);
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(answer->error_text(), "Unknown import method f2k");
    }
    // One block waits for a slot and the other for a job, so both need a stop request. Neither
    // wait may leave a result behind.
    stalled.request_stop();
    free.request_stop();
    EXPECT_TRUE(stalled.join_for(10s));
    EXPECT_TRUE(free.join_for(10s));
    EXPECT_TRUE(out->empty());
}

TEST(ImportWorker, CalibrationSlotsFollowThePhysicalMemory) {
    // The first case means 64 bytes a frame, as 2^24 frames take 1 GiB. At that rate 2^21 frames
    // take 128 MiB, and half of 16 GiB would hold 64 jobs, so the worker count (16 or 3) is the
    // limit there.
    const std::uint64_t gib = std::uint64_t{1} << 30;
    struct Case {
        std::int64_t fft_frames;
        std::size_t workers;
        std::uint64_t memory;
        std::size_t slots;
    } cases[] = {
        {std::int64_t{1} << 24, 16, 8 * gib, 4},   // 10 MS/s: 1 GiB a job, half of 8 GiB
        {std::int64_t{1} << 24, 16, 1 * gib, 1},   // never none
        {std::int64_t{1} << 21, 16, 16 * gib, 16},  // 2 MS/s: all workers
        {std::int64_t{1} << 21, 3, 16 * gib, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(calibration_slot_count(c.fft_frames, c.workers, c.memory), c.slots) << c.fft_frames << " " << c.memory;
}

TEST(ImportWorker, AWaitForACalibrationSlotEndsWithAStopRequest) {
    CalibrationSlots slots(1);
    std::stop_source stop;
    // Takes the only slot and never gives it back, so the waiter below can return only through the
    // stop request.
    ASSERT_TRUE(slots.acquire(stop.get_token()));
    // -1 means still waiting, 1 a slot obtained, 0 a wait given up.
    std::atomic<int> outcome{-1};
    std::thread waiter([&] { outcome = slots.acquire(stop.get_token()) ? 1 : 0; });
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(outcome.load(), -1);
    stop.request_stop();
    waiter.join();
    EXPECT_EQ(outcome.load(), 0);
}

TEST(ImportWorker, AStopRequestEndsAWorkerWaitingForJobs) {
    Worker w;
    w.block.request_stop();
    EXPECT_TRUE(w.block.join_for(10s));
    EXPECT_FALSE(w.block.crashed());
    EXPECT_TRUE(w.out->empty());  // stopped, not ended by message: nothing comes back
}

}  // namespace
}  // namespace brellix
