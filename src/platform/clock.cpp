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

} // namespace robotenv
