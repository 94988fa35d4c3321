#pragma once
// The GUI's wake-up: producers on any thread wake the GUI thread with one queued
// call per burst, which runs `on_ready` there (typically: poll the queue, the pool
// or the import). See platform/wake_up.h.

#include <functional>

#include "platform/wake_up.h"

class QObject;

namespace brellix {

// Posts each delivery as a queued call into the thread of `context`.
CoalescingWakeUp::Post queued_call_into(QObject* context);

// A CoalescingWakeUp whose deliveries run on the thread of `context` (the GUI
// thread for any widget). Destroy it, or detach(), before `context` goes.
class QueuedWakeUp : public CoalescingWakeUp {
public:
    QueuedWakeUp(QObject* context, std::function<void()> on_ready)
        : CoalescingWakeUp(queued_call_into(context), std::move(on_ready)) {}
};

}  // namespace brellix
