/*
 * Runs scheduled callbacks on Qt timers. Each start first clears out finished entries, then
 * creates a timer whose timeout fires an entry shared between the timer's connection, the list and
 * the returned handle.
 */
#include "platform/widgets/qt_scheduler.h"

#include <algorithm>

#include <QTimer>

namespace brellix {

QtScheduler::QtScheduler() = default;

QtScheduler::~QtScheduler() {
    for (Running& running : timers_) running.timer->stop();
    // The timers go with owner_.
}

ScheduledTimer QtScheduler::start(std::chrono::milliseconds interval, Callback callback, bool repeating) {
    drop_finished();
    auto entry = make_entry(std::move(callback), repeating);
    auto* timer = new QTimer(&owner_);  // owned by owner_
    timer->setSingleShot(!repeating);
    timer->setTimerType(Qt::PreciseTimer);
    // The timer is also the connection's context, so the lambda and its share of the entry go with
    // it. A callback that finishes its own repeating entry stops the timer right after it returns.
    QObject::connect(timer, &QTimer::timeout, timer, [entry, timer] {
        fire(*entry);
        if (entry->finished) timer->stop();
    });
    timer->start(interval);
    timers_.push_back(Running{entry, timer});
    return ScheduledTimer(std::move(entry));
}

void QtScheduler::drop_finished() {
    std::erase_if(timers_, [](const Running& running) {
        if (!running.entry->finished) return false;
        running.timer->stop();
        // A callback may schedule something new and so reach this while its own timer is still
        // emitting; deleting at once would destroy the sender under it.
        running.timer->deleteLater();
        return true;
    });
}

ScheduledTimer QtScheduler::repeating(std::chrono::milliseconds interval, Callback callback) {
    // At least 1 ms, because a repeating Qt timer of zero fires on every pass of the event loop.
    return start(std::max(interval, std::chrono::milliseconds(1)), std::move(callback), true);
}

ScheduledTimer QtScheduler::one_shot(std::chrono::milliseconds delay, Callback callback) {
    return start(std::max(delay, std::chrono::milliseconds(0)), std::move(callback), false);
}

ScheduledTimer QtScheduler::next_frame(Callback callback) {
    return start(std::chrono::milliseconds(0), std::move(callback), false);
}

}  // namespace brellix
