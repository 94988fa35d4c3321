#include "platform/widgets/qt_wake_up.h"

#include <QMetaObject>
#include <QObject>
#include <memory>

#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
extern "C" {
void AnnotateIgnoreWritesBegin(const char* file, int line);
void AnnotateIgnoreWritesEnd(const char* file, int line);
}
#endif

namespace brellix {

#if defined(__SANITIZE_THREAD__)
namespace {

// Qt hands a queued call over to the receiving thread under locks of its own,
// which ThreadSanitizer cannot see (Qt is not built with it). The delivery is
// boxed, the box released before the hand-over and acquired by the receiver
// before it touches it (to run it or, when its receiver went first, to drop it).
struct AcquireThenDelete {
    void operator()(std::function<void()>* delivery) const {
        __tsan_acquire(delivery);
        delete delivery;
    }
};
using HandedDelivery = std::unique_ptr<std::function<void()>, AcquireThenDelete>;

void post_queued(QObject* context, std::function<void()> delivery) {
    HandedDelivery handed(new std::function<void()>(std::move(delivery)));
    __tsan_release(handed.get());
    // The copy of the call that Qt's hand-over makes is then read on the other
    // thread before anything could acquire: its writes are left out.
    AnnotateIgnoreWritesBegin(__FILE__, __LINE__);
    QMetaObject::invokeMethod(
        context,
        [handed = std::move(handed)] {
            __tsan_acquire(handed.get());
            (*handed)();
        },
        Qt::QueuedConnection);
    AnnotateIgnoreWritesEnd(__FILE__, __LINE__);
}

}  // namespace
#endif

CoalescingWakeUp::Post queued_call_into(QObject* context) {
    return [context](std::function<void()> delivery) {
#if defined(__SANITIZE_THREAD__)
        post_queued(context, std::move(delivery));
#else
        QMetaObject::invokeMethod(context, std::move(delivery), Qt::QueuedConnection);
#endif
    };
}

}  // namespace brellix
