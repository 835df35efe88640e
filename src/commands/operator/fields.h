// Cutting the operator's typed text into fields. Only the space character
// separates fields, and each separator is one single space.
#pragma once

#include <string>
#include <string_view>

namespace robotenv {

inline constexpr std::size_t kNoSpace = std::string_view::npos;

// The field from `begin` up to `end` (not included) or to the end of the text,
// as a terminated text for the catalogue templates.
inline std::string Field(std::string_view text, std::size_t begin, std::size_t end = kNoSpace) {
    return std::string(text.substr(begin, end == kNoSpace ? kNoSpace : end - begin));
}

} // namespace robotenv
