#include "platform/widgets/qt_wake_up.h"

#include <QMetaObject>
#include <QObject>

namespace brellix {

CoalescingWakeUp::Post queued_call_into(QObject* context) {
    return [context](std::function<void()> delivery) {
        QMetaObject::invokeMethod(context, std::move(delivery), Qt::QueuedConnection);
    };
}

}  // namespace brellix
