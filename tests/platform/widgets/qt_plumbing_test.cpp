/*
 * Tests a wake-up that worker threads trigger and a timer scheduler, both of which deliver their
 * callbacks through the Qt event loop. Nothing arrives until the test thread processes events, so
 * each test first sets up its producers or timers and then pumps the loop itself. The callbacks
 * write to locals captured by reference, which the test reads after pumping.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>
#include <atomic>
#include <thread>
#include <vector>

#include "platform/widgets/qt_scheduler.h"
#include "platform/widgets/qt_wake_up.h"

namespace brellix {
namespace {

using namespace std::chrono_literals;

// Runs the event loop until `done` or a generous time limit.
template <typename Done>
void process_events_until(Done done) {
    // Returns silently when the 5000 ms run out, so callers must check their condition again
    // afterwards.
    QElapsedTimer elapsed;
    elapsed.start();
    while (!done() && elapsed.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

TEST(QueuedWakeUp, WorkerBurstsBecomeOneCallOnTheGuiThread) {
    QObject context;
    const auto gui_thread = std::this_thread::get_id();
    // Plain variables are enough as long as the callback runs on the thread that reads them.
    int calls = 0;
    bool on_gui_thread = true;
    QueuedWakeUp wake_up(&context, [&] {
        ++calls;
        on_gui_thread = on_gui_thread && std::this_thread::get_id() == gui_thread;
    });
    std::vector<std::thread> producers;
    for (int t = 0; t < 3; ++t)
        producers.emplace_back([hook = wake_up.hook()] {
            for (int i = 0; i < 500; ++i) hook();
        });
    // No events are processed before the joins, so all 3 × 500 = 1500 hook calls are made while
    // the first is still pending, and a single pass must then deliver exactly one callback.
    for (auto& producer : producers) producer.join();
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(on_gui_thread);
}

// The producer is still running when its call arrives: nothing but the queued
// call orders the producer's side before the GUI's (the ThreadSanitizer run
// checks that hand-over).
TEST(QueuedWakeUp, AProducerStillRunningHandsItsCallOverToTheGuiThread) {
    QObject context;
    std::atomic<bool> seen{false};
    int calls = 0;
    QueuedWakeUp wake_up(&context, [&] {
        ++calls;
        seen = true;
    });
    std::thread producer([hook = wake_up.hook(), &seen] {
        hook();
        while (!seen) std::this_thread::sleep_for(1ms);
    });
    process_events_until([&] { return seen.load(); });
    // If the wait timed out, this releases the producer from its loop; otherwise the join below
    // would hang instead of letting the test fail.
    seen = true;
    producer.join();
    EXPECT_EQ(calls, 1);
}

TEST(QtScheduler, TimersRunOnTheEventLoopAndStopWithTheirHandles) {
    QtScheduler scheduler;
    int ticks = 0;
    bool shot = false;
    bool framed = false;
    ScheduledTimer ticker = scheduler.repeating(5ms, [&] { ++ticks; });
    ScheduledTimer once = scheduler.one_shot(20ms, [&] { shot = true; });
    ScheduledTimer frame = scheduler.next_frame([&] { framed = true; });
    process_events_until([&] { return ticks >= 3 && shot && framed; });
    EXPECT_GE(ticks, 3);
    EXPECT_TRUE(shot);
    EXPECT_TRUE(framed);
    // A one-shot handle turns inactive once it has fired, without a cancel.
    EXPECT_FALSE(once.active());

    ticker.cancel();
    const int stopped_at = ticks;
    int later = 0;
    // 30 ms spans six periods of the 5 ms ticker, so a ticker that outlived its cancel would show
    // up in the count.
    ScheduledTimer check = scheduler.one_shot(30ms, [&] { later = 1; });
    process_events_until([&] { return later == 1; });
    EXPECT_EQ(ticks, stopped_at);
}

}  // namespace
}  // namespace brellix
