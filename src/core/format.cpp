/*
 * Provides bounded printf formatting, UTF-8-aware cutting, a fair division of room among texts,
 * ASCII case-insensitive comparison, number reading in the manners of "%x", atoi and a strict
 * whole-text check, splitting into words and lines, and quoting of bot text for display. FormatN
 * hands its arguments to FormatV, Shown falls back on Quoted, and the case comparisons all go
 * through LowerAscii.
 */
#include "core/format.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

namespace robotenv {

namespace {

// Formats a line of at most `limit` characters; one up to kMaxLine is
// formatted on the stack first.
__attribute__((format(printf, 2, 0))) std::string FormatV(std::size_t limit, const char* format,
                                                          va_list args) {
    // Limits up to kMaxLine use the stack buffer; a larger one, such as kMaxLogLine, allocates
    // limit + 1 bytes.
    char small[kMaxLine + 1];
    std::vector<char> large;
    char* buf = small;
    if (limit + 1 > sizeof small) {
        large.resize(limit + 1);
        buf = large.data();
    }
    // vsnprintf returns the length the whole result would have had, so the min keeps only the
    // `limit` characters actually written.
    int n = std::vsnprintf(buf, limit + 1, format, args);
    if (n < 0)
        return {};
    return std::string(buf, std::min<std::size_t>(static_cast<std::size_t>(n), limit));
}

// A UTF-8 continuation byte has the form 10xxxxxx.
bool IsContinuation(char c) {
    return (static_cast<unsigned char>(c) & 0xc0) == 0x80;
}

// The length of the UTF-8 character a lead byte begins; 0 for a byte that
// begins none.
std::size_t SequenceLength(char c) {
    // 0xc0, 0xc1 and 0xf5 upward never begin a valid UTF-8 character, so they count as no lead.
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0xc2 && b <= 0xdf)
        return 2;
    if (b >= 0xe0 && b <= 0xef)
        return 3;
    if (b >= 0xf0 && b <= 0xf4)
        return 4;
    return 0;
}

} // namespace

std::string FormatN(std::size_t limit, const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string out = FormatV(limit, format, args);
    va_end(args);
    return out;
}

std::size_t Utf8CutLength(std::string_view text, std::size_t limit) {
    if (text.size() <= limit)
        return text.size();
    // Only a lead byte followed by its continuation bytes up to the cut makes
    // a character the cut would split.
    std::size_t lead = limit;
    // Walks back from the first dropped byte over at most three continuation bytes. For "ab€c"
    // with the euro in bytes 2 to 4 and limit 4, bytes 4 and 3 are continuations and the walk
    // stops at the lead in byte 2.
    while (lead > 0 && limit - lead < 3 && IsContinuation(text[lead]))
        --lead;
    // The first dropped byte begins a character or is ASCII, so the cut splits nothing.
    if (lead == limit)
        return limit;
    const std::size_t length = SequenceLength(text[lead]);
    // A character that ends by the limit is kept whole, and one that runs past the text's end is
    // no full character; both cut at `limit`. In the example, length 3 exceeds 4 - 2 and 2 + 3
    // fits in 6 bytes, so the cut falls at 2, keeping "ab".
    if (length <= limit - lead || lead + length > text.size())
        return limit;
    // A lead byte without all its continuation bytes begins no character.
    for (std::size_t i = limit + 1; i < lead + length; ++i)
        if (!IsContinuation(text[i]))
            return limit;
    return lead;
}

// Searches shares from 0 to the longest length; with no texts the share is 0, and with room for
// all of them it is the longest length.
std::size_t FairShare(std::span<const std::size_t> lengths, std::size_t room) {
    std::size_t low = 0;
    std::size_t high = lengths.empty() ? 0 : *std::max_element(lengths.begin(), lengths.end());
    // The largest share whose texts fit: a search, as there are only a few texts.
    while (low < high) {
        // Rounding up lets `low` always move, so the search ends. For lengths {10, 3, 8} and room
        // 15, share 6 takes 6 + 3 + 6 = 15 and share 7 takes 17, so 6 is returned.
        const std::size_t share = (low + high + 1) / 2;
        std::size_t taken = 0;
        for (std::size_t length : lengths)
            taken += std::min(length, share);
        if (taken <= room)
            low = share;
        else
            high = share - 1;
    }
    return low;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i]))
            return false;
    return true;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

// Compares lowercased bytes, so "apple" sorts before "Banana".
bool LessNoCase(std::string_view a, std::string_view b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return LowerAscii(x) < LowerAscii(y);
    });
}

bool ScanHex(std::string_view text, uint32_t& value) {
    // sscanf would need a terminated copy; the rules of "%x" are short enough.
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    // The prefix is skipped only when a digit follows: "0x" alone reads as 0 from its "0".
    if (i + 2 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X') &&
        std::isxdigit(static_cast<unsigned char>(text[i + 2])))
        i += 2;
    uint32_t result = 0;
    bool any = false;
    for (; i < text.size() && std::isxdigit(static_cast<unsigned char>(text[i])); ++i) {
        char c = LowerAscii(text[i]);
        // Overflow wraps, keeping the last eight digits: "123456789" reads as 0x23456789.
        result = result * 16 + static_cast<uint32_t>(c <= '9' ? c - '0' : c - 'a' + 10);
        any = true;
    }
    if (!any)
        return false;
    // A negative number wraps as unsigned: "-1" gives 0xFFFFFFFF.
    value = negative ? 0u - result : result;
    return true;
}

long ScanDecimal(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    long result = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        // Saturate rather than overflow on absurdly long numbers.
        if (result > (1L << 40))
            continue;
        result = result * 10 + (text[i] - '0');
    }
    return negative ? -result : result;
}

bool ReadNumber(std::string_view text, int low, int high, int& value) {
    int n = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    // from_chars takes no leading blank or "+", and reports an int overflow as an error; "12 "
    // fails, as the space is left over.
    if (ec != std::errc() || end != text.data() + text.size() || text.empty() || n < low ||
        n > high)
        return false;
    value = n;
    return true;
}

// Only spaces separate; runs of them give no empty words, so "  a  b " gives "a" and "b". A tab
// stays inside a word.
std::vector<std::string_view> SplitWords(std::string_view text) {
    std::vector<std::string_view> words;
    for (std::size_t at = text.find_first_not_of(' '); at != std::string_view::npos;
         at = text.find_first_not_of(' ', at)) {
        const std::size_t end = std::min(text.find(' ', at), text.size());
        words.push_back(text.substr(at, end - at));
        at = end;
    }
    return words;
}

// "a\n\nb" gives "a", "" and "b"; a CR before an LF stays in its line.
std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

std::string Quoted(std::string_view text) {
    std::string out = "\"";
    out.reserve(text.size() + 2);
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '"':
        case '\\':
            out.push_back('\\');
            out.push_back(c);
            break;
        case '\t':
            out += "\\t";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\n':
            out += "\\n";
            break;
        default:
            if (byte < 0x20 || byte == 0x7f)
                out += FormatN(8, "\\x%02X", byte);
            else
                out.push_back(c);
        }
    }
    out.push_back('"');
    return out;
}

std::string Shown(std::string_view line) {
    // An empty line is returned as it is; a quote anywhere but first leaves the line unquoted.
    const bool hides =
        !line.empty() && (line.front() == ' ' || line.back() == ' ' || line.front() == '"' ||
                          std::any_of(line.begin(), line.end(), [](char c) {
                              const auto byte = static_cast<unsigned char>(c);
                              return byte < 0x20 || byte == 0x7f;
                          }));
    return hides ? Quoted(line) : std::string(line);
}

} // namespace robotenv
