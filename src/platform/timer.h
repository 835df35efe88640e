// The anti-idle timer of the main window.
#pragma once

namespace robotenv {

class Timer {
  public:
    virtual ~Timer() = default;
    // Starts (or restarts) the periodic timer; false when the platform refuses.
    virtual bool start(int periodMs) = 0;
    virtual void stop() = 0;
};

} // namespace robotenv
