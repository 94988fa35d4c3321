/*
 * Runs one check at a time: start() creates the call, its wake-up leads to collect(), and
 * collect() hands the answer to the callback.
 */
#include "app/widgets/background_update_check.h"

namespace brellix::app {

BackgroundUpdateCheck::BackgroundUpdateCheck(QObject* context, GetVersion get_version, Done done)
    : get_version_(std::move(get_version)),
      done_(std::move(done)),
      wake_up_(std::make_unique<QueuedWakeUp>(context, [this] { collect(); })) {}

// The wake-up's callback captures this object, so it is detached before the members go.
BackgroundUpdateCheck::~BackgroundUpdateCheck() { wake_up_->detach(); }

void BackgroundUpdateCheck::start() {
    if (call_) return;
    call_ = std::make_unique<BackgroundCall<UpdateCheckResult>>("get_version", get_version_, wake_up_->hook());
}

void BackgroundUpdateCheck::collect() {
    if (!call_) return;
    std::optional<Outcome<UpdateCheckResult>> result = call_->take_result();
    if (!result) return;
    // Cleared before done_ runs, so that running() is already false there and the callback may
    // start the next check.
    call_.reset();
    // A check that failed on its worker is a failed check: the next start tries again.
    const UpdateCheckResult answer =
        result->ok() ? result->value()
                     : UpdateCheckResult{std::string(update_check_kind::ERROR), 0, result->message()};
    done_(answer);
}

}  // namespace brellix::app
