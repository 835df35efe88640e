/*
 * Reads a fault from the words of a "/net" line, writes a fault back as text, and merges faults
 * into the faults of a wire. The table kFaultWords drives both reading and writing, so a row added
 * there is at once accepted and printed. WireFaults keeps one shape (split or join) plus a lag and
 * a stall, and random() tells whether those make random choices.
 */
#include "protocol/net_fault.h"

#include "core/format.h"

#include <climits>
#include <vector>

namespace robotenv {

namespace {

struct FaultWord {
    const char* word;
    NetFault::Kind kind;
    // How many numbers it takes, at least and at most, and what they are.
    int least;
    int most;
    const char* arguments;
};

constexpr FaultWord kFaultWords[] = {
    {"split", NetFault::Kind::Split, 2, 2, "MIN MAX"},
    {"join", NetFault::Kind::Join, 1, 1, "MS"},
    {"lag", NetFault::Kind::Lag, 1, 2, "MS [JITTER]"},
    {"stall", NetFault::Kind::Stall, 1, 1, "MS"},
    {"reset", NetFault::Kind::Reset, 0, 0, ""},
    {"clear", NetFault::Kind::Clear, 0, 0, ""},
};

bool Fail(std::string& error, std::string text) {
    error = std::move(text);
    return false;
}

constexpr const char* kKnown = "one of split, join, lag, stall, reset and clear";

} // namespace

bool ReadNetFault(std::string_view text, NetFault& fault, std::string& error) {
    const std::vector<std::string_view> words = SplitWords(text);
    if (words.empty())
        return Fail(error, FormatLine("no fault named; it is %s", kKnown));
    const FaultWord* row = nullptr;
    // Words are matched without regard to case, so "LAG" reads as lag.
    for (const FaultWord& candidate : kFaultWords)
        if (EqualsNoCase(words[0], candidate.word))
            row = &candidate;
    if (row == nullptr)
        return Fail(error, FormatLine("\"%.*s\" is none; a fault is %s",
                                      static_cast<int>(words[0].size()), words[0].data(), kKnown));
    const int numbers = static_cast<int>(words.size()) - 1;
    if (numbers < row->least || numbers > row->most)
        return Fail(error, *row->arguments == '\0'
                               ? FormatLine("%s takes nothing after it", row->word)
                               : FormatLine("%s takes %s", row->word, row->arguments));
    // Numbers not given stay 0: "lag 200" gives first 200 and second 0, meaning no jitter.
    NetFault read{row->kind, 0, 0};
    for (std::size_t i = 1; i < words.size(); ++i)
        if (!ReadNumber(words[i], 0, INT_MAX, i == 1 ? read.first : read.second))
            return Fail(error, FormatLine("\"%.*s\" is no number from 0 to %d",
                                          static_cast<int>(words[i].size()), words[i].data(),
                                          INT_MAX));
    if (read.kind == NetFault::Kind::Split && read.first == 0)
        return Fail(error, "a piece has at least 1 byte");
    if (read.kind == NetFault::Kind::Split && read.first > read.second)
        return Fail(error, FormatLine("MIN %d is above MAX %d", read.first, read.second));
    // A delay is never below 0.
    if (read.kind == NetFault::Kind::Lag && read.second > read.first)
        return Fail(error, FormatLine("JITTER %d is above MS %d", read.second, read.first));
    // `fault` is written only on success; on any error it keeps what it held.
    fault = read;
    return true;
}

std::string NetFaultText(const NetFault& fault) {
    for (const FaultWord& row : kFaultWords) {
        if (row.kind != fault.kind)
            continue;
        if (row.most == 0)
            return row.word;
        // Split always prints both numbers. Lag prints its jitter only when it is not 0, so "lag
        // 200 0" comes back as "lag 200".
        if (row.least == 2 || fault.second != 0)
            return FormatLine("%s %d %d", row.word, fault.first, fault.second);
        return FormatLine("%s %d", row.word, fault.first);
    }
    return {};
}

void WireFaults::take(const NetFault& fault) {
    switch (fault.kind) {
    case NetFault::Kind::Split:
    case NetFault::Kind::Join:
        shape = fault;
        break;
    case NetFault::Kind::Lag:
        // A delay of 0 removes the fault, so "lag 0" or "stall 0" turns it off. For shapes, by
        // contrast, a later split or join simply replaces the earlier one.
        lag = fault.first == 0 ? std::nullopt : std::optional(fault);
        break;
    case NetFault::Kind::Stall:
        stall = fault.first == 0 ? std::nullopt : std::optional(fault);
        break;
    case NetFault::Kind::Clear:
        *this = {};
        break;
    case NetFault::Kind::Reset:
        break;
    }
}

bool WireFaults::random() const {
    // A split whose MIN equals MAX, such as "split 3 3", makes no random choice. Every join makes
    // one, and so does every lag with a jitter above 0.
    const bool randomShape =
        shape && (shape->kind == NetFault::Kind::Join || shape->first != shape->second);
    return randomShape || (lag && lag->second > 0);
}

} // namespace robotenv
