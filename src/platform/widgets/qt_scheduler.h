#pragma once
// The scheduler of the running program: Qt timers of the GUI thread's event loop.

#include <memory>
#include <vector>

#include <QObject>

#include "platform/scheduler.h"

class QTimer;

namespace brellix {

class QtScheduler final : public Scheduler {
public:
    QtScheduler();
    // Stops every timer: no callback runs after this.
    ~QtScheduler() override;

    ScheduledTimer repeating(std::chrono::milliseconds interval, Callback callback) override;
    ScheduledTimer one_shot(std::chrono::milliseconds delay, Callback callback) override;
    ScheduledTimer next_frame(Callback callback) override;
    Clock::time_point now() const override { return Clock::now(); }

    // Qt timers still held (cancelled ones go at the next start).
    std::size_t timer_count() const { return timers_.size(); }

private:
    struct Running {
        std::shared_ptr<ScheduledTimer::Entry> entry;
        QTimer* timer;
    };
    ScheduledTimer start(std::chrono::milliseconds interval, Callback callback, bool repeating);
    void drop_finished();

    QObject owner_;  // parent of every timer
    std::vector<Running> timers_;
};

}  // namespace brellix
