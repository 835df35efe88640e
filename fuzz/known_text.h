// What counts as a known text to the bot: the expansions of printf templates.
#pragma once

#include "core/format.h"

#include <array>
#include <cstddef>
#include <string_view>
#include <vector>

namespace robotenv::fuzz {

// The longest line the server builds.
inline constexpr std::size_t kLineLimit = kMaxLine;

// A set of printf templates, taken apart once, against which texts are
// matched: "%s" stands for any run of bytes without a line feed or zero byte,
// "%d" for a decimal number, "%.4x" for four or more lower-case hexadecimal
// digits, "%x" for one or more. A line must be a template's whole expansion
// in at most kLineLimit bytes: a line cut short of its closing quote, flags or
// brackets matches none. With `lineEndsInFields`, "%s" also takes line feeds
// (a script may escape them into its arguments).
class KnownLines {
  public:
    explicit KnownLines(const std::vector<std::string_view>& templates,
                        bool lineEndsInFields = false);

    // Whether `text` is a sequence of at most `maxLines` lines, each the whole
    // expansion of one of the templates followed by CR LF.
    bool areLines(std::string_view text, int maxLines);

  private:
    struct Template {
        std::string_view text;
        std::string_view head; // the literal text before the first conversion
        std::string_view tail; // the literal text after the last one
        std::array<std::size_t, 8> conversions{}; // where each begins
        std::size_t conversionCount = 0;
        std::size_t lineFeeds = 0;
        std::size_t sameHeadEnd = 0; // the templates up to this one share the head
    };
    class Matcher;

    bool isLine(std::string_view line);
    bool matches(const Template& t, std::string_view line);
    int fewestLines(std::string_view text, std::size_t from);

    std::vector<Template> templates_;
    bool lineEndsInFields_;
    std::size_t mostLineFeeds_ = 0;
    // Working memory kept from one text to the next, so that a warm check
    // allocates nothing: the fewest lines that make up the text from each
    // position on (kUnknown until worked out, kNone when none do), and the
    // (conversion, position) pairs already known not to match.
    std::vector<int> fewest_;
    std::vector<char> failed_;
};

// Whether `text` is a sequence of at most `maxLines` lines, each the whole
// expansion of one of `templates` followed by CR LF (see KnownLines).
bool IsLinesOf(std::string_view text, const std::vector<std::string_view>& templates, int maxLines,
               bool lineEndsInFields = false);

// Whether `text` is well-formed UTF-8: no stray continuation byte, no cut
// character, no overlong form, surrogate or code point past U+10FFFF.
bool IsValidUtf8(std::string_view text);

} // namespace robotenv::fuzz
