/*
 * Installs itself as the watched object's event filter, owned by that object, and calls the action
 * on each Return or Enter press; the base filter's answer passes every event on.
 */
#include "platform/qt/enter_key_filter.h"

#include <QKeyEvent>

namespace robotenv {

EnterKeyFilter::EnterKeyFilter(QObject* watched, std::function<void()> onEnter)
    : QObject(watched), onEnter_(std::move(onEnter)) {
    watched->installEventFilter(this);
}

bool EnterKeyFilter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            onEnter_();
    }
    return QObject::eventFilter(watched, event);
}

} // namespace robotenv
