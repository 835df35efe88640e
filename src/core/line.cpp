#include "core/line.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace robotenv {

namespace {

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

Line::Line(std::string_view text) : size_(Utf8CutLength(text, kMaxLine)) {
    std::memcpy(chars_, text.data(), size_);
    chars_[size_] = '\0';
}

std::size_t FormatLineTo(Line& out, const char* format, ...) {
    // Formatted aside first: an argument may lie in `out`.
    char aside[kMaxLine + 1];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(aside, sizeof aside, format, args);
    va_end(args);
    if (n < 0) {
        out = Line();
        return 0;
    }
    out.size_ = std::min<std::size_t>(static_cast<std::size_t>(n), kMaxLine);
    std::memcpy(out.chars_, aside, out.size_ + 1);
    return static_cast<std::size_t>(n);
}

Line JoinLine(std::initializer_list<std::string_view> parts) {
    Line line;
    // The common case, every line a bot sends: a few short parts that fit and
    // hold no zero byte. They are copied whole and searched for a zero once,
    // instead of byte by byte and part by part, which made this the dearest
    // step of a flooded line.
    std::size_t total = 0;
    for (std::string_view part : parts)
        total += part.size();
    if (total <= kMaxLine) {
        for (std::string_view part : parts) {
            if (!part.empty())
                std::memcpy(line.chars_ + line.size_, part.data(), part.size());
            line.size_ += part.size();
        }
        if (std::memchr(line.chars_, '\0', line.size_) == nullptr) {
            line.chars_[line.size_] = '\0';
            return line;
        }
        line.size_ = 0;
    }
    // A part cut at a zero byte, or a line cut at kMaxLine: part by part.
    for (std::string_view part : parts) {
        const std::size_t room = std::min(part.size(), kMaxLine - line.size_);
        if (room == 0)
            continue;
        std::size_t taken = UpToZero(part.data(), room);
        const bool full = taken == room && taken < part.size();
        // The line is full: what a split character would have left free stays so.
        if (full)
            taken = Utf8CutLength(part, taken);
        std::memcpy(line.chars_ + line.size_, part.data(), taken);
        line.size_ += taken;
        if (full)
            break;
    }
    line.chars_[line.size_] = '\0';
    return line;
}

} // namespace robotenv
