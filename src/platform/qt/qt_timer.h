// The anti-idle timer on the Qt event loop.
#pragma once

#include "platform/timer.h"

#include <QTimer>

#include <functional>

namespace robotenv {

class QtTimer : public Timer {
  public:
    explicit QtTimer(std::function<void()> onTick);

    bool start(int periodMs) override;
    void stop() override { timer_.stop(); }
    bool isActive() const { return timer_.isActive(); }
    int interval() const { return timer_.interval(); }

  private:
    QTimer timer_;
};

} // namespace robotenv
