/*
 * Reads a flood limit from option text and meters the bot's lines against one: FloodMeter::floods
 * advances a send clock per line and reports how far it runs past the allowed lead.
 */
#include "session/flood_limit.h"

#include "core/format.h"

#include <algorithm>
#include <climits>
#include <vector>

namespace robotenv {

bool ReadFloodLimit(std::string_view text, FloodLimit& limit, std::string& error) {
    const std::vector<std::string_view> words = SplitWords(text);
    if (words.size() != 3 && words.size() != 4) {
        error = "it takes BASE_MS BYTE_MS AHEAD_MS and, to cut the bot off, drop";
        return false;
    }
    FloodLimit read;
    int* const numbers[] = {&read.baseMs, &read.byteMs, &read.aheadMs};
    for (std::size_t i = 0; i < 3; ++i) {
        if (!ReadNumber(words[i], 0, INT_MAX, *numbers[i])) {
            error = FormatLine("\"%.*s\" is no number from 0 to %d",
                               static_cast<int>(words[i].size()), words[i].data(), INT_MAX);
            return false;
        }
    }
    if (words.size() == 4 && !EqualsNoCase(words[3], "drop")) {
        error = FormatLine("after AHEAD_MS comes drop or nothing, not \"%.*s\"",
                           static_cast<int>(words[3].size()), words[3].data());
        return false;
    }
    read.drop = words.size() == 4;
    // The caller's limit is written only on success, so a refused text leaves it unchanged.
    limit = read;
    return true;
}

bool FloodMeter::floods(std::int64_t nowMs, std::size_t bytes) {
    // With base 1000, byte 10, ahead 2000: 50 bytes at 5000 from clock 0 give clock 6500, early 0;
    // 50 more at 5100 give clock 8000, early 900, a flood.
    clockMs_ = std::max(clockMs_, nowMs) + limit_.baseMs +
               static_cast<std::int64_t>(limit_.byteMs) * static_cast<std::int64_t>(bytes);
    earlyMs_ = std::max<std::int64_t>(0, clockMs_ - nowMs - limit_.aheadMs);
    return earlyMs_ > 0;
}

} // namespace robotenv
