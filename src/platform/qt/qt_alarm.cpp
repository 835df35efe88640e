#include "platform/qt/qt_alarm.h"

namespace robotenv {

QtAlarm::QtAlarm(std::function<void()> onRing) {
    timer_.setSingleShot(true);
    // A script's pause of N ms is N ms, not the 5 % coarser coarse timers allow.
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, [ring = std::move(onRing)] { ring(); });
}

void QtAlarm::set(std::chrono::milliseconds delay) {
    timer_.start(delay);
}

} // namespace robotenv
