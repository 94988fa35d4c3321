/*
 * Runs small jobs through a pool of one or two workers and checks their order, results, failures
 * and wake-ups. submit() returns a shared handle at once; the test polls it until it leaves the
 * pending state and then reads the value or the failure. Queues serve as gates that hold a job
 * inside a worker, and as logs of which job has started. The last test uses the pool shared by the
 * process, whose size is fixed by the first call that asks for it.
 */
#include "platform/multiprocessing_pool.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace brellix {
namespace {

using namespace std::chrono_literals;

// Polls (never waiting inside the pool) until the job is no longer pending.
template <typename Result>
PoolJobState wait_for(const PoolResultHandle<Result>& result) {
    // A job that never finishes is reported as still pending after five seconds, so the caller's
    // expectation fails instead of the test hanging.
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (result->poll() == PoolJobState::pending && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    return result->poll();
}

TEST(RenderPool, SizeIsTwoAtMostAndOneAtLeast) {
    // The CPU count is clamped to 1..2. A count of 0, which the standard library may report when
    // it does not know, still gives one worker.
    for (const auto& [cpus, size] : std::vector<std::pair<unsigned, std::size_t>>{{0, 1}, {1, 1}, {2, 2}, {8, 2}, {64, 2}})
        EXPECT_EQ(pool_size_for(cpus), size) << cpus;
    EXPECT_EQ(RenderPool(1).size(), 1u);
    EXPECT_EQ(RenderPool(8).size(), 2u);
}

TEST(RenderPool, PollAnswersAtOnceAndJobsStartInSubmissionOrder) {
    RenderPool pool(8);
    auto gate_a = make_queue<int>();
    auto gate_b = make_queue<int>();
    auto started = make_queue<int>();
    // Each job logs its id, then blocks until its own gate gets a number, and returns that number
    // plus the id. The inner lambda copies the queue handles, so the job keeps them alive by
    // itself.
    auto blocked = [started](int id, QueueHandle<int> gate) {
        return [=] {
            started->put(id);
            return gate->get() + id;
        };
    };
    auto first = pool.submit(blocked(1, gate_a));
    auto second = pool.submit(blocked(2, gate_b));
    auto third = pool.submit([started] {
        started->put(3);
        return 30;
    });

    // Two jobs run, the third waits for a free worker; polls never wait.
    const int a = *started->get(5s);
    const int b = *started->get(5s);
    // Either worker may report first, so only the sum is fixed: 1 + 2 = 3. Had the third job
    // started early, the sum would be 4 or 5.
    EXPECT_EQ(a + b, 3);
    EXPECT_EQ(started->get(50ms), std::nullopt);
    EXPECT_EQ(first->poll(), PoolJobState::pending);
    EXPECT_EQ(second->poll(), PoolJobState::pending);
    EXPECT_EQ(third->poll(), PoolJobState::pending);

    // The second job is released before the first, so results may come in out of order: 20 + 2 =
    // 22. The worker it frees is what lets the third job start.
    gate_b->put(20);
    EXPECT_EQ(wait_for(second), PoolJobState::done);
    EXPECT_EQ(second->value(), 22);
    EXPECT_EQ(*started->get(5s), 3);
    EXPECT_EQ(wait_for(third), PoolJobState::done);
    EXPECT_EQ(third->value(), 30);
    EXPECT_EQ(first->poll(), PoolJobState::pending);
    gate_a->put(10);
    EXPECT_EQ(wait_for(first), PoolJobState::done);
    // A result may be asked for any number of times.
    EXPECT_EQ(first->value(), 11);
    EXPECT_EQ(first->value(), 11);
    // take_value() hands the result over, after which value() has nothing to give and throws.
    EXPECT_EQ(first->take_value(), 11);
    EXPECT_THROW(first->value(), std::logic_error);
}

TEST(RenderPool, OneWorkerRunsJobsOneAfterAnotherInOrder) {
    RenderPool pool(1);
    auto order = make_queue<int>();
    std::vector<PoolResultHandle<int>> results;
    for (int i = 0; i < 6; ++i) results.push_back(pool.submit([order, i] {
        order->put(i);
        return i;
    }));
    // get() gives an empty optional on a timeout, which equals no number, so a job that never
    // starts fails here too.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(order->get(5s), i);
    for (auto& r : results) EXPECT_EQ(wait_for(r), PoolJobState::done);
}

TEST(RenderPool, AFailingJobShowsUpInItsResultAndThePoolGoesOn) {
    RenderPool pool(1);
    auto failing = pool.submit([]() -> int { throw std::out_of_range("value above 511"); });
    // Queued behind the failing job on the same single worker, so it can finish only if that
    // worker survives the exception.
    auto image_job = pool.submit([] {
        QImage image(3, 2, QImage::Format_RGB888);
        image.fill(Qt::blue);
        return std::make_pair(4, image);
    });
    EXPECT_EQ(wait_for(failing), PoolJobState::failed);
    EXPECT_EQ(failing->failure_text(), "std::out_of_range: value above 511\n");
    // The handle keeps the job's own exception for rethrowing, while value() on a failed job
    // throws std::logic_error rather than that exception.
    EXPECT_THROW(std::rethrow_exception(failing->failure()), std::out_of_range);
    EXPECT_THROW(failing->value(), std::logic_error);

    ASSERT_EQ(wait_for(image_job), PoolJobState::done);
    const auto [zoom, image] = image_job->take_value();
    EXPECT_EQ(zoom, 4);
    EXPECT_EQ(image.size(), QSize(3, 2));
    EXPECT_EQ(image.pixelColor(2, 1), QColor(Qt::blue));
}

// The owner hears of a finished job (done or failed) after its result is in, so a
// poll on the wake-up always finds it ready.
TEST(RenderPool, AJobsWakeUpComesAfterItsResult) {
    RenderPool pool(2);
    auto woken = make_queue<bool>();
    PoolResultHandle<int> done;
    PoolResultHandle<int> failed;
    std::mutex handles;
    {
        // A wake-up may run on a worker before submit() has returned and its handle is assigned.
        // Holding the lock over both assignments makes the wake-ups wait, so they never use an
        // empty handle.
        std::lock_guard lock(handles);
        done = pool.submit([] { return 7; }, [&] {
            std::lock_guard seen(handles);
            woken->put(done->ready());
        });
        failed = pool.submit([]() -> int { throw std::runtime_error("no tile"); }, [&] {
            std::lock_guard seen(handles);
            woken->put(failed->ready());
        });
    }
    // The two jobs may finish in either order; both answers must be true.
    for (int i = 0; i < 2; ++i) {
        const auto ready = woken->get(5s);
        ASSERT_TRUE(ready.has_value());
        EXPECT_TRUE(*ready);
    }
    EXPECT_EQ(done->value(), 7);
    EXPECT_EQ(failed->poll(), PoolJobState::failed);
}

TEST(GetPool, CreatedOnFirstUseWithTheCpuCountOfThatMoment) {
    // This has to come before the first get_pool() of the process, since a pool made earlier would
    // keep its own size. Lifting the override afterwards must not resize the pool.
    override_cpu_count(1);
    RenderPool& pool = get_pool();
    override_cpu_count(std::nullopt);
    EXPECT_EQ(pool.size(), 1u);
    EXPECT_EQ(&get_pool(), &pool);
    auto result = pool.submit([] { return std::string("drawn"); });
    EXPECT_EQ(wait_for(result), PoolJobState::done);
    EXPECT_EQ(result->value(), "drawn");
}

}  // namespace
}  // namespace brellix
