// A line of at most kMaxLine characters, kept in place: a protocol or log line
// built where it is sent costs no allocation. It reads as a view of its text.
#pragma once

#include "core/format.h"

#include <cstddef>
#include <initializer_list>
#include <string_view>

namespace robotenv {

class Line {
  public:
    Line() { chars_[0] = '\0'; }
    // The text, cut at kMaxLine characters, never inside a UTF-8 character.
    explicit Line(std::string_view text);

    std::string_view view() const { return {chars_, size_}; }
    operator std::string_view() const { return view(); }
    // Terminated, for the formats' "%s".
    const char* c_str() const { return chars_; }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

  private:
    friend std::size_t FormatLineTo(Line& out, const char* format, ...);
    friend Line JoinLine(std::initializer_list<std::string_view> parts);

    char chars_[kMaxLine + 1];
    std::size_t size_ = 0;
};

// Formats into `out`, cut at kMaxLine characters; an argument may be `out`'s
// own text. Returns the length the whole line would have had, so that a
// caller can tell that it was cut.
std::size_t FormatLineTo(Line& out, const char* format, ...) __attribute__((format(printf, 2, 3)));

// The texts joined as formatting them with "%s" each would join them, cut at
// kMaxLine characters, without the cost of formatting: for the line built for
// every line a bot sends. A cut falls before a UTF-8 character it would split.
Line JoinLine(std::initializer_list<std::string_view> parts);

} // namespace robotenv
