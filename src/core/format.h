// printf-style formatting into bounded lines. Texts from the bot, the operator
// and scripts are only ever passed as arguments, never as the format.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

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

// A text of the bot between double quotes, with what would not show as
// written: a quote or a backslash after a backslash, a tab, CR and LF as \t,
// \r and \n, and any other control byte as \xNN. A blank at its end shows
// before the closing quote.
std::string Quoted(std::string_view text);
// A line of the bot as it is, or quoted when a blank at an end, a control
// byte or a quote at its start would not show as written.
std::string Shown(std::string_view line);

// How many bytes of `text` a cut at `limit` keeps: `limit`, or fewer when the
// cut would split a UTF-8 character, which then goes whole. Bytes that are no
// UTF-8 are cut where they stand.
std::size_t Utf8CutLength(std::string_view text, std::size_t limit);

// Cuts a text to at most `limit` bytes, never inside a UTF-8 character.
inline std::string Cut(std::string_view text, std::size_t limit) {
    return std::string(text.substr(0, Utf8CutLength(text, limit)));
}

// The most bytes that each of texts of the given lengths may keep so that
// together they take at most `room`: the longest are shortened first, to the
// same length, and a text shorter than that keeps all of it.
std::size_t FairShare(std::span<const std::size_t> lengths, std::size_t room);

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

// `text` as a whole as a decimal number from `low` to `high`, into `value`;
// false, and `value` unchanged, when it is anything else.
bool ReadNumber(std::string_view text, int low, int high, int& value);
// The words of a text, between its blanks.
std::vector<std::string_view> SplitWords(std::string_view text);
// The lines of a text, each without its LF; a last line without one counts,
// an empty end after the last LF does not.
std::vector<std::string_view> SplitLines(std::string_view text);

} // namespace robotenv
