#include "core/format.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

namespace robotenv {

namespace {

// Formats a line of at most `limit` characters into `out`, whose storage is
// reused; a line up to kMaxLine is formatted on the stack first.
__attribute__((format(printf, 3, 0))) void FormatVTo(std::string& out, std::size_t limit,
                                                     const char* format, va_list args) {
    char small[kMaxLine + 1];
    std::vector<char> large;
    char* buf = small;
    if (limit + 1 > sizeof small) {
        large.resize(limit + 1);
        buf = large.data();
    }
    int n = std::vsnprintf(buf, limit + 1, format, args);
    if (n < 0) {
        out.clear();
        return;
    }
    out.assign(buf, std::min<std::size_t>(static_cast<std::size_t>(n), limit));
}

// How many of the n bytes at p come before a zero byte, as "%s" would take
// them. Most parts are a few bytes long, for which a loop beats the call.
std::size_t UpToZero(const char* p, std::size_t n) {
    constexpr std::size_t kShort = 16;
    if (n <= kShort) {
        std::size_t i = 0;
        while (i < n && p[i] != '\0')
            ++i;
        return i;
    }
    const void* zero = std::memchr(p, '\0', n);
    return zero == nullptr ? n : static_cast<std::size_t>(static_cast<const char*>(zero) - p);
}

} // namespace

std::string FormatN(std::size_t limit, const char* format, ...) {
    std::string out;
    va_list args;
    va_start(args, format);
    FormatVTo(out, limit, format, args);
    va_end(args);
    return out;
}

void FormatNTo(std::string& out, std::size_t limit, const char* format, ...) {
    va_list args;
    va_start(args, format);
    FormatVTo(out, limit, format, args);
    va_end(args);
}

void JoinLineTo(std::string& out, std::initializer_list<std::string_view> parts) {
    const char* const outBegin = out.data();
    const char* const outEnd = outBegin + out.capacity();
    const std::less<const char*> before; // a total order, even between unrelated buffers
    const bool aliased = std::any_of(parts.begin(), parts.end(), [&](std::string_view part) {
        return !part.empty() && before(part.data(), outEnd) &&
               before(outBegin, part.data() + part.size());
    });
    // A part that lies in `out` itself is joined aside first; otherwise
    // straight into `out`, whose storage is reused.
    std::string aside;
    std::string& line = aliased ? aside : out;
    line.clear();
    for (std::string_view part : parts) {
        const std::size_t room = std::min(part.size(), kMaxLine - line.size());
        if (room == 0)
            continue;
        line.append(part.data(), UpToZero(part.data(), room));
    }
    if (aliased)
        out.assign(aside);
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
    if (i + 2 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X') &&
        std::isxdigit(static_cast<unsigned char>(text[i + 2])))
        i += 2;
    uint32_t result = 0;
    bool any = false;
    for (; i < text.size() && std::isxdigit(static_cast<unsigned char>(text[i])); ++i) {
        char c = LowerAscii(text[i]);
        result = result * 16 + static_cast<uint32_t>(c <= '9' ? c - '0' : c - 'a' + 10);
        any = true;
    }
    if (!any)
        return false;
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

} // namespace robotenv
