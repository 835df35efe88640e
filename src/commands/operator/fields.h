// Cutting the operator's typed text into fields, and telling whether it holds
// those an event needs. Only the space character separates fields, and each
// separator is one single space.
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

// Whether a typed text holds what an event needs: any text, even none; some
// text; a name and a space; a name, a space, a flags field that may be empty
// and a space; a name, a space, a flags field of at least one character and a
// space.
inline bool AnyText(std::string_view) {
    return true;
}
inline bool SomeText(std::string_view text) {
    return !text.empty();
}
inline bool NameFirst(std::string_view text) {
    return NameEnd(text) != kNoSpace;
}
inline bool NameFlagsAndText(std::string_view text) {
    const std::size_t first = NameEnd(text);
    return first != kNoSpace && text.find(' ', first + 1) != kNoSpace;
}
inline bool NameFlagsAndIcon(std::string_view text) {
    const std::size_t first = NameEnd(text);
    return first != kNoSpace && text.find(' ', first + 2) != kNoSpace;
}

// The field from `begin` up to `end` (not included) or to the end of the text,
// as a terminated text for the catalogue templates.
inline std::string Field(std::string_view text, std::size_t begin, std::size_t end = kNoSpace) {
    return std::string(text.substr(begin, end == kNoSpace ? kNoSpace : end - begin));
}

} // namespace robotenv
