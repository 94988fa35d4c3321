#pragma once
// Gives a dialog's text line the keyboard focus a moment after the dialog is
// built, checks a moment later that the focus holds, and tries again while it
// does not: the popup may still be opening, or another widget may have taken
// the focus on the way. The attempts are few and end with the dialog: dropping
// this object (or stop()) cancels the timer, so no attempt ever reaches a closed
// dialog.

#include <chrono>
#include <functional>

#include "platform/scheduler.h"

namespace brellix {

class FocusRetry {
public:
    struct Hooks {
        // Puts the focus on the line (with cursor and selection where the dialog wants them).
        std::function<void()> give_focus;
        // The check's own attempt when the focus did not hold; give_focus when empty.
        std::function<void()> give_focus_again;
        std::function<bool()> has_focus;
        // True while the line may not take the focus (another popup lies above
        // its dialog): the sequence then stops without giving, and whoever said
        // so starts it again once the line may.
        std::function<bool()> must_wait;
    };

    // Time between giving the focus and checking it, and between a failed check and
    // the next attempt.
    static constexpr std::chrono::milliseconds step{50};
    // Focus givings (not counting the checks' own) before it gives up.
    static constexpr int max_attempts = 8;

    FocusRetry(Scheduler& scheduler, Hooks hooks);

    // (Re)starts the sequence: the first giving after `delay`, with a fresh count.
    void start(std::chrono::milliseconds delay = step);
    void stop();

    // An attempt or a check is pending.
    bool active() const { return timer_.active(); }
    // Givings made since the last start.
    int attempts() const { return attempts_; }
    // The last check found the focus held.
    bool held() const { return held_; }

private:
    bool must_wait() const;
    void give();
    void check();

    Scheduler& scheduler_;
    Hooks hooks_;
    ScheduledTimer timer_;
    int attempts_ = 0;
    bool held_ = false;
};

}  // namespace brellix
