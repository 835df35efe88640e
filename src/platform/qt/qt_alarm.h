// The alarm on the Qt event loop.
#pragma once

#include "platform/alarm.h"

#include <QTimer>

#include <functional>

namespace robotenv {

class QtAlarm : public Alarm {
  public:
    explicit QtAlarm(std::function<void()> onRing);

    void set(std::chrono::milliseconds delay) override;
    void cancel() override { timer_.stop(); }

  private:
    QTimer timer_;
};

} // namespace robotenv
