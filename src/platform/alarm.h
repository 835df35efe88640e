// A one-shot timer on the event loop, for the work that waits for a moment
// instead of for a thread.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>

namespace robotenv {

class Alarm {
  public:
    virtual ~Alarm() = default;
    // Rings once, `delay` from now; a delay of 0 rings on the event loop's
    // next turn, after what is ready now. Setting it again moves the ring.
    virtual void set(std::chrono::milliseconds delay) = 0;
    virtual void cancel() = 0;
};

// Sets `alarm` to ring at `atMs` on a clock that reads `nowMs` now: on the
// next turn for a moment already past, and at most a day ahead, as far as a
// timer reaches; a later moment is set again when it rings.
inline void RingAt(Alarm& alarm, std::int64_t atMs, std::int64_t nowMs) {
    constexpr std::int64_t kLongestMs = 24LL * 3600 * 1000;
    alarm.set(std::chrono::milliseconds(std::clamp<std::int64_t>(atMs - nowMs, 0, kLongestMs)));
}

} // namespace robotenv
