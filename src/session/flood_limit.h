// A limit on how fast the bot may send, as chat services keep one: each line
// moves the bot's clock on by BASE_MS, and by BYTE_MS for each of its bytes (a
// clock behind the time is first set to it); a line that puts the clock more
// than AHEAD_MS ahead of the time is a flood.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace robotenv {

struct FloodLimit {
    int baseMs = 0;
    int byteMs = 0;
    int aheadMs = 0;
    // A flood cuts the bot off, as a strict service does.
    bool drop = false;
};

// Reads "BASE_MS BYTE_MS AHEAD_MS [drop]"; false with the reason in `error`.
bool ReadFloodLimit(std::string_view text, FloodLimit& limit, std::string& error);

class FloodMeter {
  public:
    explicit FloodMeter(const FloodLimit& limit) : limit_(limit) {}
    const FloodLimit& limit() const { return limit_; }

    // A line of `bytes` bytes (its line end not counted) at `nowMs`: true
    // when it is a flood, by earlyMs() milliseconds too early.
    bool floods(std::int64_t nowMs, std::size_t bytes);
    std::int64_t earlyMs() const { return earlyMs_; }

  private:
    FloodLimit limit_;
    std::int64_t clockMs_ = 0;
    std::int64_t earlyMs_ = 0;
};

} // namespace robotenv
