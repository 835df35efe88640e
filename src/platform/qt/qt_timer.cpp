/*
 * Wraps a QTimer whose timeout calls the given tick; start() reports whether Qt actually started
 * it.
 */
#include "platform/qt/qt_timer.h"

namespace robotenv {

QtTimer::QtTimer(std::function<void()> onTick) {
    QObject::connect(&timer_, &QTimer::timeout, [tick = std::move(onTick)] { tick(); });
}

bool QtTimer::start(int periodMs) {
    timer_.start(periodMs);
    return timer_.isActive();
}

} // namespace robotenv
