/*
 * Reads the system's clocks: a steady one for measuring intervals, and the wall clock for a UTC
 * date and the local time of day.
 */
#include "platform/clock.h"

#include <chrono>
#include <ctime>

namespace robotenv {

std::int64_t SystemClock::nowMs() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::string SystemClock::dateText() const {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    char text[32];
    if (gmtime_r(&now, &utc) == nullptr ||
        std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &utc) == 0)
        return "an unknown date";
    return text;
}

std::int64_t SystemClock::timeOfDayMs() const {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    if (localtime_r(&seconds, &local) == nullptr)
        return 0;
    // The milliseconds come from the same reading as the seconds, so no two moments mix;
    // 13:05:07.250 gives ((13*60+5)*60+7)*1000+250 = 47107250.
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    return ((local.tm_hour * 60 + local.tm_min) * 60 + local.tm_sec) * std::int64_t{1000} + ms;
}

} // namespace robotenv
