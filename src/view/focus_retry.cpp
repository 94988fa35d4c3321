/*
 * Runs give() and check() in turn on one timer, each scheduling the other, until the focus holds,
 * must_wait() stops them or the attempts run out.
 */
#include "view/focus_retry.h"

#include <utility>

namespace brellix {

FocusRetry::FocusRetry(Scheduler& scheduler, Hooks hooks) : scheduler_(scheduler), hooks_(std::move(hooks)) {}

void FocusRetry::start(std::chrono::milliseconds delay) {
    attempts_ = 0;
    held_ = false;
    timer_ = scheduler_.one_shot(delay, [this] { give(); });
}

void FocusRetry::stop() { timer_.cancel(); }

bool FocusRetry::must_wait() const { return hooks_.must_wait && hooks_.must_wait(); }

void FocusRetry::give() {
    // Waiting leaves no timer running and uses up no attempt; start() is needed to go on.
    if (must_wait()) return;
    ++attempts_;
    if (hooks_.give_focus) hooks_.give_focus();
    timer_ = scheduler_.one_shot(step, [this] { check(); });
}

void FocusRetry::check() {
    // Recorded before the wait test, so held() reflects this check even when the sequence stops
    // here.
    held_ = hooks_.has_focus && hooks_.has_focus();
    if (held_ || must_wait()) return;
    if (hooks_.give_focus_again)
        hooks_.give_focus_again();
    else if (hooks_.give_focus)
        hooks_.give_focus();
    // The last check's own attempt is the last one: nothing is left running.
    if (attempts_ >= max_attempts) return;
    timer_ = scheduler_.one_shot(step, [this] { give(); });
}

}  // namespace brellix
