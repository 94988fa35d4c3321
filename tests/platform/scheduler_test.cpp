/*
 * Checks the timer rules that code driven by the fake scheduler relies on. Time moves only through
 * advance, which runs the callbacks falling due on the way, so the tests need no real waiting and
 * the firing times are exact. A timer lives as long as its handle: the tests keep handles in
 * locals and end timers by cancelling or replacing them.
 */
#include "support/fake_scheduler.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

namespace brellix {
namespace {

using namespace std::chrono_literals;
using test::FakeScheduler;

// Milliseconds since the scheduler's start at which something happened.
std::vector<long> times_of(const std::vector<Scheduler::Clock::time_point>& times, Scheduler::Clock::time_point start) {
    std::vector<long> result;
    for (const auto t : times) result.push_back(static_cast<long>((t - start) / 1ms));
    return result;
}

TEST(FakeScheduler, ARepeatingTimerFiresAtEveryIntervalUntilItsHandleGoes) {
    FakeScheduler scheduler;
    const auto start = scheduler.now();
    std::vector<Scheduler::Clock::time_point> fired;
    ScheduledTimer poll = scheduler.repeating(50ms, [&] { fired.push_back(scheduler.now()); });
    scheduler.advance(49ms);
    EXPECT_TRUE(fired.empty());
    // 49 ms + 151 ms = 200 ms, so one advance covers four intervals, the last one due exactly at
    // its end. Inside each callback now() gives the due time, not the end of the advance.
    scheduler.advance(151ms);
    EXPECT_EQ(times_of(fired, start), (std::vector<long>{50, 100, 150, 200}));
    EXPECT_TRUE(poll.active());

    // Assigning an empty handle drops the old one, which must also remove the timer from the
    // pending ones.
    poll = ScheduledTimer();
    scheduler.advance(1s);
    EXPECT_EQ(fired.size(), 4u);
    EXPECT_EQ(scheduler.pending(), 0u);
}

TEST(FakeScheduler, OneShotsAndFramesFireOnceInTimeOrder) {
    FakeScheduler scheduler;
    std::vector<int> order;
    ScheduledTimer late = scheduler.one_shot(300ms, [&] { order.push_back(3); });
    ScheduledTimer early = scheduler.one_shot(100ms, [&] { order.push_back(2); });
    // Started after both one-shots yet expected first: order follows the due time, not the order
    // of the calls.
    ScheduledTimer frame = scheduler.next_frame([&] { order.push_back(1); });
    ScheduledTimer cancelled = scheduler.one_shot(200ms, [&] { order.push_back(99); });
    cancelled.cancel();
    scheduler.advance(1s);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    EXPECT_FALSE(early.active());
    EXPECT_FALSE(late.active());
}

TEST(FakeScheduler, ACallbackMayStopItsOwnTimerAndStartAnother) {
    FakeScheduler scheduler;
    int ticks = 0;
    int follow_ups = 0;
    ScheduledTimer follow_up;
    ScheduledTimer ticker;
    // The handle is declared beforehand so that the callback can reach it by reference. After
    // cancelling, the callback still uses its captures, so cancelling must not destroy the closure
    // that is running.
    ticker = scheduler.repeating(10ms, [&] {
        if (++ticks == 3) {
            ticker.cancel();
            follow_up = scheduler.one_shot(5ms, [&] { ++follow_ups; });
        }
    });
    // Ticks come at 10, 20 and 30 ms; the follow-up, started within this same advance, fires at 35
    // ms.
    scheduler.advance(100ms);
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(follow_ups, 1);
}

}  // namespace
}  // namespace brellix
