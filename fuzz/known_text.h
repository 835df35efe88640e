// What counts as a known text to the bot: the expansions of printf templates.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace robotenv::fuzz {

// The longest line the server builds in its line buffers.
inline constexpr std::size_t kLineLimit = 255;

// Whether `text` is what `tmpl` makes of some arguments: "%s" stands for any
// run of bytes without a line feed or zero byte, "%d" for a decimal number,
// "%.4x" for four or more lower-case hexadecimal digits, "%x" for one or more.
// A text of exactly `cut` bytes also matches when it is the beginning of such
// an expansion: a line cut at its limit. With `lineEndsInFields`, "%s" also
// takes line feeds (a script may escape them into its arguments).
bool MatchesTemplate(std::string_view tmpl, std::string_view text, std::size_t cut = kLineLimit,
                     bool lineEndsInFields = false);

// Whether `text` is a sequence of at most `maxLines` lines, each the expansion
// of one of `templates` (cut at kLineLimit) followed by CR LF.
bool IsLinesOf(std::string_view text, const std::vector<std::string_view>& templates, int maxLines,
               bool lineEndsInFields = false);

} // namespace robotenv::fuzz
