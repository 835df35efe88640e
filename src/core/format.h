// printf-style formatting into bounded lines. Texts from the bot, the operator
// and scripts are only ever passed as arguments, never as the format.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace robotenv {

// The longest protocol or log line built in a 256-byte line buffer.
inline constexpr std::size_t kMaxLine = 255;
// The longest event-log line.
inline constexpr std::size_t kMaxLogLine = 1023;

// Formats into a line of at most `limit` characters; a longer result is cut.
std::string FormatN(std::size_t limit, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

// Formats a protocol or log line, cut at kMaxLine characters.
#define FormatLine(...) ::robotenv::FormatN(::robotenv::kMaxLine, __VA_ARGS__)

// As FormatN, into `out`: its storage is reused, so a line built again and
// again (the shared line buffer) costs no allocation.
void FormatNTo(std::string& out, std::size_t limit, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
#define FormatLineTo(out, ...) ::robotenv::FormatNTo(out, ::robotenv::kMaxLine, __VA_ARGS__)

// Joins texts into `out` as FormatLineTo would format them with "%s" each,
// cut at kMaxLine characters, without the cost of formatting: for the line
// built for every line a bot sends.
void JoinLineTo(std::string& out, std::initializer_list<std::string_view> parts);

// Cuts a text to at most `limit` characters.
inline std::string Cut(std::string_view text, std::size_t limit) {
    return std::string(text.substr(0, limit));
}

inline char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Letter case ignored, ASCII only, as the names of users and commands are compared.
bool EqualsNoCase(std::string_view a, std::string_view b);
bool StartsWithNoCase(std::string_view text, std::string_view prefix);
// The order of a sorted list: letter case ignored.
bool LessNoCase(std::string_view a, std::string_view b);

// Reads a hexadecimal number as "%x" does: leading blanks skipped, an optional
// sign and 0x prefix, digits up to the first other character. False when no
// digit could be read; `value` is then left alone.
bool ScanHex(std::string_view text, uint32_t& value);
// Reads a decimal number as atoi does; 0 when there is none.
long ScanDecimal(std::string_view text);

} // namespace robotenv
