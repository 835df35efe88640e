// Which of the bot's lines comes nearest to what a check awaited, for a
// failure to show beside the bot's last lines: a near miss ("Pong!" for
// "pong", a blank too many) is found at a glance.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace robotenv {

// The length of the longest run of bytes that `a` and `b` both hold, letters
// taken in any case.
std::size_t LongestCommonRun(std::string_view a, std::string_view b);

// The index of the line that has the longest run in common with `awaited`,
// the latest of equals; none when no line has three bytes in a row in common
// with it (all of an awaited text shorter than that). The cost is the
// product of the text's length and the lines', both short.
std::optional<std::size_t> NearestLine(std::string_view awaited,
                                       const std::vector<std::string>& lines);

} // namespace robotenv
