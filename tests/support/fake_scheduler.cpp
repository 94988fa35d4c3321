/*
 * Keeps timers and next-frame callbacks in two vectors and runs them on a clock that moves only in
 * advance(). Each timer gets a due time and a running number; advance() repeatedly picks the
 * earliest, sets the clock to its due time, fires it and then runs the waiting frame callbacks.
 * Finished entries stay in the vectors until a sweep, so pending() filters them out.
 */
#include "support/fake_scheduler.h"

#include <algorithm>

namespace brellix::test {

ScheduledTimer FakeScheduler::add(std::chrono::milliseconds delay, std::chrono::milliseconds interval,
                                  Callback callback, bool repeating) {
    auto entry = make_entry(std::move(callback), repeating);
    timers_.push_back(Pending{entry, now_ + delay, interval, next_order_++});
    return ScheduledTimer(std::move(entry));
}

ScheduledTimer FakeScheduler::repeating(std::chrono::milliseconds interval, Callback callback) {
    // With an interval of 0 the timer would stay due at the same instant and advance() would never
    // get past it.
    interval = std::max(interval, std::chrono::milliseconds(1));
    return add(interval, interval, std::move(callback), true);
}

ScheduledTimer FakeScheduler::one_shot(std::chrono::milliseconds delay, Callback callback) {
    return add(std::max(delay, std::chrono::milliseconds(0)), {}, std::move(callback), false);
}

ScheduledTimer FakeScheduler::next_frame(Callback callback) {
    auto entry = make_entry(std::move(callback), false);
    frame_callbacks_.push_back(entry);
    return ScheduledTimer(std::move(entry));
}

void FakeScheduler::run_frame() {
    // Emptied before firing: a callback that requests another frame appends to the member, not to
    // the vector being walked.
    auto waiting = std::move(frame_callbacks_);
    frame_callbacks_.clear();
    for (auto& entry : waiting) fire(*entry);
}

void FakeScheduler::advance(std::chrono::milliseconds step) {
    const Clock::time_point end = now_ + step;
    run_frame();
    while (true) {
        std::erase_if(timers_, [](const Pending& timer) { return timer.entry->finished; });
        auto next = std::min_element(timers_.begin(), timers_.end(), [](const Pending& a, const Pending& b) {
            return a.due != b.due ? a.due < b.due : a.order < b.order;
        });
        if (next == timers_.end() || next->due > end) break;
        now_ = next->due;
        // The entry stays alive through its callback even if the callback drops
        // the last handle; a repeating timer is due again one interval on.
        const auto entry = next->entry;
        // Done before firing, as a callback that starts a timer can reallocate timers_ and
        // invalidate `next`. With a 10 ms interval, advance(25) fires at 10 and 20 and leaves the
        // timer due at 30.
        if (entry->repeating) {
            next->due += next->interval;
            next->order = next_order_++;
        }
        fire(*entry);
        run_frame();
    }
    now_ = end;
}

std::size_t FakeScheduler::pending() const {
    const auto open = [](const auto& entry) { return !entry->finished; };
    return static_cast<std::size_t>(
        std::count_if(timers_.begin(), timers_.end(), [&](const Pending& timer) { return open(timer.entry); }) +
        std::count_if(frame_callbacks_.begin(), frame_callbacks_.end(), open));
}

}  // namespace brellix::test
