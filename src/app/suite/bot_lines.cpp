/*
 * Rebuilds the bot's bytes from a transcript: the payloads of its entries are unescaped and
 * joined, then split into lines again and escaped anew, keeping only the last few.
 */
#include "app/suite/bot_lines.h"

#include "core/format.h"
#include "protocol/transcript.h"

#include <charconv>

namespace robotenv {

namespace {

// The bytes EscapeBytes wrote.
std::string Unescaped(std::string_view text) {
    std::string bytes;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A backslash at the very end is kept as it is.
        if (text[i] != '\\' || i + 1 == text.size()) {
            bytes += text[i];
            continue;
        }
        const char next = text[++i];
        if (next == 'r') {
            bytes += '\r';
        } else if (next == 'n') {
            bytes += '\n';
        } else if (next == 'x' && i + 2 < text.size()) {
            unsigned int value = 0;
            std::from_chars(text.data() + i + 1, text.data() + i + 3, value, 16);
            bytes += static_cast<char>(value);
            i += 2;
        } else {
            bytes += next;
        }
    }
    return bytes;
}

} // namespace

std::vector<std::string> LastBotLines(std::string_view transcript, std::size_t count) {
    const std::string fromBot = std::string(" ") + kFromBot + " ";
    std::string sent;
    // The marker must sit at the line's first space. Entries are joined with nothing between them,
    // so a line sent in pieces comes out whole.
    for (const std::string_view line : SplitLines(transcript))
        if (const std::size_t at = line.find(' '); at != std::string_view::npos &&
                                                   line.substr(at, fromBot.size()) == fromBot)
            sent += Unescaped(line.substr(at + fromBot.size()));
    std::vector<std::string> lines;
    for (std::string_view line : SplitLines(sent)) {
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        lines.push_back(EscapeBytes(line));
    }
    if (lines.size() > count)
        lines.erase(lines.begin(), lines.end() - static_cast<std::ptrdiff_t>(count));
    return lines;
}

} // namespace robotenv
