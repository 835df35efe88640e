#include "platform/qt/qt_owner_queue.h"

#include <utility>

namespace robotenv {

void QtOwnerQueue::post(std::function<void()> work) {
    QMetaObject::invokeMethod(&receiver_, std::move(work), Qt::QueuedConnection);
}

} // namespace robotenv
