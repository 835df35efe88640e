// A one-shot timer on the event loop, for the work that waits for a moment
// instead of for a thread.
#pragma once

#include <chrono>

namespace robotenv {

class Alarm {
  public:
    virtual ~Alarm() = default;
    // Rings once, `delay` from now; a delay of 0 rings on the event loop's
    // next turn, after what is ready now. Setting it again moves the ring.
    virtual void set(std::chrono::milliseconds delay) = 0;
    virtual void cancel() = 0;
};

} // namespace robotenv
