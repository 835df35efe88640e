// Cutting the operator's typed text into fields. Only the space character
// separates fields, and each separator is one single space.
#pragma once

#include <string>
#include <string_view>

namespace robotenv {

inline constexpr std::size_t kNoSpace = std::string_view::npos;

// Where the name that begins the text ends: its first space. None when there
// is no space, or when the name before it is empty: a protocol line is never
// sent without the name it needs, so either drops the event.
inline std::size_t NameEnd(std::string_view text) {
    const std::size_t first = text.find(' ');
    return first == 0 ? kNoSpace : first;
}

// The field from `begin` up to `end` (not included) or to the end of the text,
// as a terminated text for the catalogue templates.
inline std::string Field(std::string_view text, std::size_t begin, std::size_t end = kNoSpace) {
    return std::string(text.substr(begin, end == kNoSpace ? kNoSpace : end - begin));
}

} // namespace robotenv
