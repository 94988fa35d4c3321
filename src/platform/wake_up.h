#pragma once
// The wake-up hook: how a producer on another thread (a worker putting a message,
// a pool job finishing, an import result arriving) tells its owner "something is
// ready". The hook runs on the producer's thread, right after the thing became
// ready; it must be quick and must never block or wait for the owner. The owner
// then polls as before (polling without a hook keeps working).
//
// CoalescingWakeUp turns a burst of wake-ups into one call on the owner's side: the
// first wake-up since the owner last ran posts one delivery, later ones only note
// that one is under way. The GUI's version posts a queued call into the GUI thread
// (platform/widgets/qt_wake_up.h).

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>

namespace brellix {

using WakeUp = std::function<void()>;

class CoalescingWakeUp {
public:
    // Hands a delivery to the owner's thread; the delivery calls deliver() there.
    using Post = std::function<void(std::function<void()> delivery)>;

    // `on_ready` runs on the owner's thread once per burst of wake-ups.
    CoalescingWakeUp(Post post, std::function<void()> on_ready)
        : state_(std::make_shared<State>(std::move(post), std::move(on_ready))) {}
    // Wake-ups that come later (a producer may outlive its owner) do nothing.
    ~CoalescingWakeUp() { detach(); }
    CoalescingWakeUp(const CoalescingWakeUp&) = delete;
    CoalescingWakeUp& operator=(const CoalescingWakeUp&) = delete;

    // The hook to give to producers; safe to call from any thread, any time.
    WakeUp hook() const {
        return [state = state_] { state->wake(); };
    }

    // Stops deliveries: no wake-up posts anything and a posted delivery does not
    // run `on_ready`. Call on the owner's thread before what `on_ready` uses goes.
    void detach() {
        std::lock_guard lock(state_->mutex);
        state_->attached = false;
    }

private:
    struct State : std::enable_shared_from_this<State> {
        State(Post p, std::function<void()> ready) : post(std::move(p)), on_ready(std::move(ready)) {}

        void wake() {
            // Only the first wake-up of a burst posts; the delivery opens the next burst.
            if (posted.exchange(true)) return;
            std::lock_guard lock(mutex);
            if (!attached) return;
            post([self = shared_from_this()] { self->deliver(); });
        }

        void deliver() {
            {
                std::lock_guard lock(mutex);
                if (!attached) return;
            }
            // Cleared before the owner looks, so a wake-up during on_ready posts again.
            posted.store(false);
            on_ready();
        }

        Post post;
        std::function<void()> on_ready;
        std::atomic<bool> posted{false};
        std::mutex mutex;
        bool attached = true;
    };
    std::shared_ptr<State> state_;
};

}  // namespace brellix
