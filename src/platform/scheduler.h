#pragma once
// Timers of the GUI thread behind a small interface, so that logic that runs on a
// timer (polls, animations, debounced redraws) can be driven by a fake clock in
// tests. The program uses the Qt implementation (platform/widgets/qt_scheduler.h);
// tests use test::FakeScheduler.
//
// Everything here belongs to one thread (the GUI thread): callbacks run on it and
// timers are started and cancelled on it. A callback may start and cancel timers,
// its own included.

#include <chrono>
#include <functional>
#include <memory>

namespace brellix {

// A started timer. Dropping the handle (or cancel()) stops it: a callback never
// runs after its handle is gone. A default handle holds no timer.
class ScheduledTimer {
public:
    ScheduledTimer() = default;
    ~ScheduledTimer() { cancel(); }
    ScheduledTimer(ScheduledTimer&&) noexcept = default;
    ScheduledTimer& operator=(ScheduledTimer&& other) noexcept {
        if (this != &other) {
            cancel();
            entry_ = std::move(other.entry_);
        }
        return *this;
    }
    ScheduledTimer(const ScheduledTimer&) = delete;
    ScheduledTimer& operator=(const ScheduledTimer&) = delete;

    // True while a repeating timer runs or a one-shot has not fired yet.
    bool active() const { return entry_ && !entry_->finished; }
    void cancel() {
        if (entry_) {
            entry_->finished = true;
            entry_->callback = nullptr;
        }
        entry_.reset();
    }

    // What a scheduler keeps of a timer: shared with the handle, so either side may
    // go first.
    struct Entry {
        std::function<void()> callback;
        bool repeating = false;
        bool finished = false;
    };
    explicit ScheduledTimer(std::shared_ptr<Entry> entry) : entry_(std::move(entry)) {}

private:
    std::shared_ptr<Entry> entry_;
};

class Scheduler {
public:
    using Clock = std::chrono::steady_clock;
    using Callback = std::function<void()>;

    virtual ~Scheduler() = default;

    // Calls `callback` every `interval` until the handle is dropped. An interval
    // of zero is taken as one millisecond.
    [[nodiscard]] virtual ScheduledTimer repeating(std::chrono::milliseconds interval, Callback callback) = 0;
    // Calls `callback` once after `delay`.
    [[nodiscard]] virtual ScheduledTimer one_shot(std::chrono::milliseconds delay, Callback callback) = 0;
    // Calls `callback` once, as soon as the GUI thread has finished what it is
    // doing now (before the next frame is drawn).
    [[nodiscard]] virtual ScheduledTimer next_frame(Callback callback) = 0;

    // The scheduler's time: the steady clock, or the fake clock in tests.
    virtual Clock::time_point now() const = 0;

protected:
    static std::shared_ptr<ScheduledTimer::Entry> make_entry(Callback callback, bool repeating) {
        auto entry = std::make_shared<ScheduledTimer::Entry>();
        entry->callback = std::move(callback);
        entry->repeating = repeating;
        return entry;
    }
    // Runs a due timer: a one-shot is finished first, so that its callback may
    // start it again through a new handle.
    static void fire(ScheduledTimer::Entry& entry) {
        if (entry.finished || !entry.callback) return;
        if (!entry.repeating) entry.finished = true;
        // A copy: the callback may cancel its own timer, which clears the original.
        const Callback callback = entry.callback;
        callback();
    }
};

}  // namespace brellix
