#include "platform/message_queue.h"
#include "platform/worker.h"
#include "platform/worker_message.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <complex>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>
#include <algorithm>

#include "platform/debug.h"
#include "platform/failure_trace.h"
#include "support/child_process.h"

namespace brellix {
namespace {

using namespace std::chrono_literals;

TEST(MessageQueue, FirstInFirstOutWithTimeOutsAndEmptyTest) {
    MessageQueue<int> queue;
    EXPECT_TRUE(queue.empty());
    EXPECT_EQ(queue.try_get(), std::nullopt);
    EXPECT_EQ(queue.get(20ms), std::nullopt);
    for (int i = 1; i <= 3; ++i) queue.put(i);
    EXPECT_FALSE(queue.empty());
    EXPECT_EQ(queue.size(), 3u);
    EXPECT_EQ(queue.get(), 1);
    EXPECT_EQ(queue.get(0ms), 2);
    EXPECT_EQ(queue.get(1s), 3);
    EXPECT_TRUE(queue.empty());
}

TEST(MessageQueue, GetWaitsForAMessageFromAnotherThread) {
    auto queue = make_queue<int>();
    Worker sender("sender", [queue] {
        std::this_thread::sleep_for(30ms);
        queue->put(7);
    });
    EXPECT_EQ(queue->get(), 7);
    EXPECT_TRUE(sender.join_for(5s));
}

// The payloads the workers exchange: number arrays, images, and move-only owners.
struct Block {
    std::vector<std::complex<float>> samples;
    QImage image;
    std::unique_ptr<int> owned;
};

TEST(MessageQueue, MovesArraysImagesAndMoveOnlyMessagesBetweenThreads) {
    auto to_worker = make_queue<WorkerMessage<Block>>();
    auto from_worker = make_queue<WorkerMessage<Block>>();
    Worker worker("echo", [to_worker, from_worker] {
        for (;;) {
            auto message = to_worker->get();
            if (!message.is_data()) {
                from_worker->put(std::move(message));
                return;
            }
            message.data()->image.setPixelColor(0, 0, Qt::red);
            *message.data()->owned += 1;
            message.data()->samples.push_back({2.0f, -1.0f});
            from_worker->put(std::move(message));
        }
    });
    QImage image(4, 3, QImage::Format_RGB888);
    image.fill(Qt::black);
    const float* sent_data = nullptr;
    {
        Block block{{{1.0f, 0.5f}}, image, std::make_unique<int>(41)};
        block.samples.reserve(8);
        sent_data = reinterpret_cast<const float*>(block.samples.data());
        to_worker->put(WorkerMessage<Block>::data_message(std::move(block)));
    }
    to_worker->put(WorkerMessage<Block>::end_message());

    auto reply = from_worker->get();
    ASSERT_TRUE(reply.is_data());
    EXPECT_EQ(*reply.data()->owned, 42);
    ASSERT_EQ(reply.data()->samples.size(), 2u);
    // The array was moved through both queues, never copied.
    EXPECT_EQ(reinterpret_cast<const float*>(reply.data()->samples.data()), sent_data);
    EXPECT_EQ(reply.data()->image.pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::black));  // the sender's image is its own
    EXPECT_TRUE(from_worker->get().is_end());
    EXPECT_TRUE(worker.join_for(5s));
    EXPECT_FALSE(worker.crashed());
}

TEST(Worker, AnEscapingFailureBecomesTheCrashReportAtItsOwner) {
    auto output = make_queue<WorkerMessage<int>>();
    Worker worker(
        "_worker_func", [] { throw std::runtime_error("bad block"); },
        [output](const std::string& report) { output->put(WorkerMessage<int>::error_message(report)); });
    const auto message = output->get(5s);
    ASSERT_TRUE(message.has_value());
    EXPECT_TRUE(message->is_error());
    EXPECT_EQ(std::string(message->error_text()), "Crash in process _worker_func\nstd::runtime_error: bad block\n");
    EXPECT_TRUE(worker.join_for(5s));
    EXPECT_TRUE(worker.ended());
    EXPECT_TRUE(worker.crashed());
    EXPECT_EQ(worker.crash_report(), std::string(message->error_text()));
}

TEST(Worker, CrashReportLinesForNestedAndForeignFailures) {
    struct NotAStdException {};
    const auto report_of = [](auto thrower) {
        Worker worker("radioOutputStage", thrower);
        worker.join();
        return worker.crash_report();
    };
    // The outer failure's type name is the library's own wrapper: only its text
    // and the inner failure's line are pinned.
    const std::string nested = report_of([] {
        try {
            throw std::out_of_range("slot 12");
        } catch (...) {
            std::throw_with_nested(std::runtime_error("drawing failed"));
        }
    });
    EXPECT_EQ(nested.rfind("Crash in process radioOutputStage\n", 0), 0u) << nested;
    EXPECT_NE(nested.find("runtime_error"), std::string::npos) << nested;
    EXPECT_TRUE(nested.ends_with(": drawing failed\nstd::out_of_range: slot 12\n")) << nested;
    const std::string foreign = report_of([] { throw NotAStdException{}; });
    EXPECT_EQ(foreign.rfind("Crash in process radioOutputStage\n", 0), 0u);
    EXPECT_NE(foreign.find("NotAStdException\n"), std::string::npos);
    EXPECT_EQ(report_of([] { throw 42; }), "Crash in process radioOutputStage\nint\n");
    struct NoText : std::exception {};
    EXPECT_EQ(report_of([] { throw NoText{}; }).find(": std::exception"), std::string::npos);
}

TEST(Worker, AHangingWorkerIsSeenByJoinWithTimeOut) {
    auto gate = make_queue<int>();
    Worker worker("hanging", [gate] { gate->get(); });
    EXPECT_FALSE(worker.join_for(30ms));
    EXPECT_FALSE(worker.ended());
    gate->put(1);
    EXPECT_TRUE(worker.join_for(5s));
    EXPECT_TRUE(worker.ended());
    EXPECT_FALSE(worker.crashed());
    EXPECT_EQ(worker.crash_report(), "");
    EXPECT_TRUE(worker.join_for(0ms));  // joining again answers at once
}

TEST(Worker, AWorkerStillRunningIsLeftBehindWithoutBlockingItsOwner) {
    auto gate = make_queue<int>();
    auto done = make_queue<int>();
    {
        Worker worker("stuck", [gate, done] {
            gate->get();
            done->put(1);
        });
    }
    // The owner let go; the thread runs on by itself and still owns its queues.
    gate->put(1);
    EXPECT_EQ(done->get(5s), 1);
}

// The import engine's arrangement: one input queue per worker, one shared output
// queue, ("DATA", job) in, ("DATA", result) or ("ERROR", text) out, ("END",)
// handed back; a crashed worker is seen without its end message.
TEST(Worker, ImportStyleWorkersWithSharedOutputQueue) {
    override_cpu_count(3);
    const unsigned worker_count = cpu_count();
    override_cpu_count(std::nullopt);
    ASSERT_EQ(worker_count, 3u);

    struct Job { int index; int value; };
    struct Result { int index; int squared; };
    using In = WorkerMessage<Job>;
    using Out = WorkerMessage<Result>;
    auto output = make_queue<Out>();
    std::vector<QueueHandle<In>> inputs;
    std::vector<Worker> workers;
    for (unsigned i = 0; i < worker_count; ++i) {
        auto input = make_queue<In>();
        inputs.push_back(input);
        workers.emplace_back(
            "_worker_func",
            [input, output] {
                for (;;) {
                    In request = input->get();
                    if (!request.is_data()) {
                        output->put(Out::forwarded(request));
                        return;
                    }
                    if (request.data()->value < 0) throw std::invalid_argument("negative value");
                    if (request.data()->value == 0) {
                        output->put(Out::error_message("empty recording"));
                        continue;
                    }
                    output->put(Out::data_message({request.data()->index, request.data()->value * request.data()->value}));
                }
            },
            [output](const std::string& report) { output->put(Out::error_message(report)); });
    }
    // Nine jobs in contiguous chunks; job 4 reports a failure, the rest succeed.
    for (int index = 0; index < 9; ++index)
        inputs[static_cast<std::size_t>(index / 3)]->put(In::data_message({index, index == 4 ? 0 : index + 1}));
    // Worker 2 then crashes on a bad job instead of reading its end message.
    inputs[2]->put(In::data_message({9, -1}));
    for (auto& input : inputs) input->put(In::end_message());

    std::vector<int> squares(9, -1);
    int ends = 0;
    std::vector<std::string> errors;
    // Two workers hand back their end message; the third crashes; one job fails.
    while (ends + errors.size() < (worker_count - 1) + 2) {
        auto message = output->get(5s);
        ASSERT_TRUE(message.has_value());
        if (message->is_data()) {
            squares[static_cast<std::size_t>(message->data()->index)] = message->data()->squared;
        } else if (message->is_end()) {
            ++ends;
        } else {
            errors.push_back(std::string(message->error_text()));
        }
    }
    EXPECT_EQ(squares, (std::vector<int>{1, 4, 9, 16, -1, 36, 49, 64, 81}));
    EXPECT_EQ(ends, 2);
    // The two workers run side by side, so their errors may come in either order.
    std::sort(errors.begin(), errors.end());
    EXPECT_EQ(errors, (std::vector<std::string>{
                          "Crash in process _worker_func\nstd::invalid_argument: negative value\n",
                          "empty recording"}));
    for (auto& worker : workers) EXPECT_TRUE(worker.join_for(5s));
    EXPECT_FALSE(workers[0].crashed());
    EXPECT_TRUE(workers[2].crashed());
    EXPECT_FALSE(inputs[2]->empty());  // its end message was never read
}

TEST(Worker, CpuCountIsAtLeastOneAndCanBeFixed) {
    const unsigned reported = cpu_count();
    EXPECT_GE(reported, 1u);
    override_cpu_count(5);
    EXPECT_EQ(cpu_count(), 5u);
    override_cpu_count(std::nullopt);
    EXPECT_EQ(cpu_count(), reported);  // the system's answer again
}

TEST(Worker, CrashReportGoesToTheDebugOutput) {
    const auto result = test::run_child({test::own_program_folder() + "/platform_probe", "worker_crash"},
                                        {{kDebugVariable, "1"}});
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.standard_output, "Crash in process probe_worker\nstd::runtime_error: probe failure\n\n");
}

}  // namespace
}  // namespace brellix

namespace brellix {
namespace {

TEST(WorkerStop, AStopRequestEndsAWorkerBlockedOnItsQueue) {
    auto input = make_queue<int>();
    std::atomic<bool> saw_stop{false};
    Worker worker("blocked", [input, &saw_stop](std::stop_token stop) {
        const auto message = input->get(stop);
        saw_stop = !message && stop.stop_requested();
    });
    EXPECT_FALSE(worker.join_for(20ms));
    worker.request_stop();
    EXPECT_TRUE(worker.join_for(5s));
    EXPECT_TRUE(saw_stop.load());
    EXPECT_FALSE(worker.crashed());
}

TEST(WorkerStop, DroppingAWorkerStopsItAndTheProgramsEndWaitsForOneStillBusy) {
    auto busy = make_queue<int>();
    auto finished = std::make_shared<std::atomic<bool>>(false);
    {
        Worker waiting("waiting", [](std::stop_token stop) { make_queue<int>()->get(stop); });
        Worker working("working", [busy, finished](std::stop_token stop) {
            busy->put(1);
            // A job that does not look at its token: it ends when it is done.
            std::this_thread::sleep_for(100ms);
            *finished = stop.stop_requested();
        });
        ASSERT_TRUE(busy->get(5s).has_value());
    }
    // The owner let go of both; the busy one still runs.
    EXPECT_FALSE(finished->load());
    EXPECT_TRUE(stop_and_join_all_workers(5s));
    EXPECT_TRUE(finished->load());
    EXPECT_EQ(running_worker_count(), 0u);
}

// The end waits for a worker that may hold user data as long as it takes to save
// it; one that holds none and sits in a call that ignores its stop (a hung sound
// server) gets the grace and is left, while one that ends within the grace (the
// library's own end) is waited for and joined.
TEST(WorkerStop, TheProgramsEndGivesAWorkerThatHoldsNoUserDataAGraceOnly) {
    auto release = make_queue<int>();
    auto started = make_queue<int>();
    auto saved = std::make_shared<std::atomic<bool>>(false);
    const auto ending_after = [started](std::chrono::milliseconds work, std::shared_ptr<std::atomic<bool>> done) {
        return [started, work, done](std::stop_token stop) {
            started->put(1);
            make_queue<int>()->get(stop);
            std::this_thread::sleep_for(work);
            if (done) *done = true;
        };
    };
    Worker stuck(
        "stuck",
        [release, started] {
            started->put(1);
            (void)release->get();  // deaf to its stop
        },
        Worker::CrashHandler{}, WorkerData::holds_none);
    Worker saving("saving", ending_after(300ms, saved));  // longer than the grace
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(started->get(5s).has_value());
    const auto begin = std::chrono::steady_clock::now();
    EXPECT_FALSE(stop_and_join_all_workers(20s, 100ms));
    EXPECT_LT(std::chrono::steady_clock::now() - begin, 10s);
    EXPECT_TRUE(saved->load());
    EXPECT_FALSE(stuck.ended());

    release->put(1);
    auto closed = std::make_shared<std::atomic<bool>>(false);
    Worker closing("closing", ending_after(200ms, closed), Worker::CrashHandler{}, WorkerData::holds_none);
    ASSERT_TRUE(started->get(5s).has_value());
    EXPECT_TRUE(stop_and_join_all_workers(20s, 5s));
    EXPECT_TRUE(closed->load());
    EXPECT_EQ(running_worker_count(), 0u);
}

// A worker that starts another as it finishes its job (as the FFT planner is
// started by a last transform): the program's end stops the new one too instead
// of waiting for it until the time-out.
TEST(WorkerStop, AWorkerStartedWhileTheProgramEndsIsStoppedToo) {
    auto started = make_queue<int>();
    auto successor = std::make_shared<std::unique_ptr<Worker>>();
    Worker first("first", [started, successor](std::stop_token stop) {
        started->put(1);
        make_queue<int>()->get(stop);
        *successor = std::make_unique<Worker>("successor", [](std::stop_token own) { make_queue<int>()->get(own); });
    });
    ASSERT_TRUE(started->get(5s).has_value());
    const auto begin = std::chrono::steady_clock::now();
    EXPECT_TRUE(stop_and_join_all_workers(5s));
    EXPECT_LT(std::chrono::steady_clock::now() - begin, 4s);
    EXPECT_EQ(running_worker_count(), 0u);
    // A worker started after the end has returned runs as usual.
    auto answer = make_queue<int>();
    Worker later("later", [answer](std::stop_token) { answer->put(2); });
    EXPECT_EQ(answer->get(5s), 2);
}

}  // namespace
}  // namespace brellix
