// The time as a recording of the session reads it.
#pragma once

#include <cstdint>
#include <string>

namespace robotenv {

class Clock {
  public:
    virtual ~Clock() = default;
    // Milliseconds on a clock that never goes back.
    virtual std::int64_t nowMs() const = 0;
    // The date and time of day in UTC, as "2026-12-16 17:20:05 UTC".
    virtual std::string dateText() const = 0;
    // Milliseconds since the last local midnight, for the log's timestamps.
    virtual std::int64_t timeOfDayMs() const = 0;
};

class SystemClock : public Clock {
  public:
    std::int64_t nowMs() const override;
    std::string dateText() const override;
    std::int64_t timeOfDayMs() const override;
};

} // namespace robotenv
