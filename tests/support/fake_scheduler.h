#pragma once
// A scheduler on a fake clock: time moves only when the test says so, and timers
// fire in the order of their due times (ties in the order they were started).

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/scheduler.h"

namespace brellix::test {

class FakeScheduler final : public Scheduler {
public:
    ScheduledTimer repeating(std::chrono::milliseconds interval, Callback callback) override;
    ScheduledTimer one_shot(std::chrono::milliseconds delay, Callback callback) override;
    ScheduledTimer next_frame(Callback callback) override;
    Clock::time_point now() const override { return now_; }

    // Moves the clock forward by `step`, firing every timer that falls due on the
    // way at its own time (a repeating timer as often as it falls due), and the
    // next-frame callbacks before any timer.
    void advance(std::chrono::milliseconds step);
    // Runs the next-frame callbacks waiting now (not those they request).
    void run_frame();

    // Timers not yet finished, next-frame callbacks included.
    std::size_t pending() const;

private:
    struct Pending {
        std::shared_ptr<ScheduledTimer::Entry> entry;
        Clock::time_point due;
        std::chrono::milliseconds interval;
        std::uint64_t order;
    };
    ScheduledTimer add(std::chrono::milliseconds delay, std::chrono::milliseconds interval, Callback callback,
                       bool repeating);

    Clock::time_point now_{std::chrono::hours(1)};
    std::vector<Pending> timers_;
    std::vector<std::shared_ptr<ScheduledTimer::Entry>> frame_callbacks_;
    std::uint64_t next_order_ = 0;
};

}  // namespace brellix::test
