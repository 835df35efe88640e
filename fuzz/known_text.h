// What counts as a known text to the bot: the expansions of printf templates.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace robotenv::fuzz {

// The longest line the server builds in its line buffers.
inline constexpr std::size_t kLineLimit = 255;

// Whether `text` is what `tmpl` makes of some arguments, whole and in at most
// kLineLimit bytes: "%s" stands for any run of bytes without a line feed or
// zero byte, "%d" for a decimal number, "%.4x" for four or more lower-case
// hexadecimal digits, "%x" for one or more. A line cut short of its closing
// quote, flags or brackets matches no template. With `lineEndsInFields`, "%s"
// also takes line feeds (a script may escape them into its arguments).
bool MatchesTemplate(std::string_view tmpl, std::string_view text, bool lineEndsInFields = false);

// Whether `text` is a sequence of at most `maxLines` lines, each the whole
// expansion of one of `templates` followed by CR LF.
bool IsLinesOf(std::string_view text, const std::vector<std::string_view>& templates, int maxLines,
               bool lineEndsInFields = false);

// Whether `text` is well-formed UTF-8: no stray continuation byte, no cut
// character, no overlong form, surrogate or code point past U+10FFFF.
bool IsValidUtf8(std::string_view text);

} // namespace robotenv::fuzz
