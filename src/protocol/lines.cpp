/*
 * Builds each protocol line the server sends from its format, passing the texts through Fit so
 * that no line exceeds kMaxLine. Each builder hands Fit its texts as an array, along with a lambda
 * that formats them. Fit calls that lambda once, or a second time with shortened texts when the
 * first result is too long. Numbers such as flags and counts are captured by the lambda rather
 * than put in the array. They are therefore never shortened, and their digits count among the
 * format's own characters.
 */
#include "protocol/lines.h"

#include "core/format.h"

#include <array>
#include <cstring>

namespace robotenv {

namespace {

// Builds a line with `format`, which takes `texts` for its "%s" in order. A
// line longer than kMaxLine is built again with its texts shortened, the
// longest first and never inside a UTF-8 character, so that what the format
// itself writes (a closing quote, the flags, brackets) stays whole and the bot
// gets a line it can read.
template <std::size_t N, class Format>
Line Fit(const std::array<const char*, N>& texts, Format format) {
    Line out;
    std::array<std::size_t, N> lengths;
    std::size_t textLength = 0;
    for (std::size_t i = 0; i < N; ++i) {
        lengths[i] = std::strlen(texts[i]);
        textLength += lengths[i];
    }
    // The value returned is the length the line would have uncut, so it can exceed kMaxLine. In
    // that case `out` holds a cut line, which is either overwritten below or returned as it
    // stands.
    const std::size_t whole = format(out, texts);
    if (whole <= kMaxLine)
        return out;
    // This is what the format writes around the texts, digits of flags included. For SquelchedLine
    // the format adds 32 characters, so a name of length L gives whole = 32 + L and fixed = 32
    // whatever L is.
    const std::size_t fixed = whole - textLength;
    // No format writes that much of its own; should one, the cut line stands.
    if (fixed >= kMaxLine)
        return out;
    // The room left for all texts together is kMaxLine - fixed. FairShare turns that room into one
    // limit, `share`, and Cut shortens each text against that same limit.
    const std::size_t share = FairShare(lengths, kMaxLine - fixed);
    // These strings must live until the second format call, because `fitted` only points into
    // them.
    std::array<std::string, N> shortened;
    std::array<const char*, N> fitted;
    for (std::size_t i = 0; i < N; ++i) {
        shortened[i] = Cut(std::string_view(texts[i], lengths[i]), share);
        fitted[i] = shortened[i].c_str();
    }
    // The length of this second result is not checked again; the line is returned as formatted
    // with the cut texts.
    format(out, fitted);
    return out;
}

// The formats' arguments, in a form Fit can call again.
using Texts1 = std::array<const char*, 1>;
using Texts2 = std::array<const char*, 2>;
using Texts3 = std::array<const char*, 3>;

} // namespace

Line WhoisLine(const char* name, const char* channel) {
    // The format holds two INFO lines joined by a line end. The limit applies to both together,
    // and either the name or the channel may be shortened.
    return Fit(Texts2{name, channel},
               [](Line& o, const Texts2& t) { return FormatLineTo(o, kWhoisFormat, t[0], t[1]); });
}

Line WhoamiLine(const char* botName, const char* channel) {
    return Fit(Texts2{botName, channel},
               [](Line& o, const Texts2& t) { return FormatLineTo(o, kWhoamiFormat, t[0], t[1]); });
}

Line SquelchedLine(const char* name) {
    return Fit(Texts1{name},
               [](Line& o, const Texts1& t) { return FormatLineTo(o, kSquelchedFormat, t[0]); });
}

Line UnsquelchedLine(const char* name) {
    return Fit(Texts1{name},
               [](Line& o, const Texts1& t) { return FormatLineTo(o, kUnsquelchedFormat, t[0]); });
}

Line WhoLine(const char* channel) {
    return Fit(Texts1{channel},
               [](Line& o, const Texts1& t) { return FormatLineTo(o, kWhoFormat, t[0]); });
}

// A count is the only argument, so there is no text to shorten and the line is formatted once
// without Fit.
Line UserCountLine(int users) {
    Line out;
    FormatLineTo(out, kUserCountFormat, users);
    return out;
}

Line StatsLine(const char* name) {
    return Fit(Texts1{name},
               [](Line& o, const Texts1& t) { return FormatLineTo(o, kStatsFormat, t[0]); });
}

Line DesignatedLine(const char* name) {
    return Fit(Texts1{name},
               [](Line& o, const Texts1& t) { return FormatLineTo(o, kDesignatedFormat, t[0]); });
}

Line KickedLine(const char* name, const char* actor, const char* reason) {
    return Fit(Texts3{name, actor, reason}, [](Line& o, const Texts3& t) {
        return FormatLineTo(o, kKickedFormat, t[0], t[1], t[2]);
    });
}

Line KickedWithoutReasonLine(const char* name, const char* actor) {
    return Fit(Texts2{name, actor}, [](Line& o, const Texts2& t) {
        return FormatLineTo(o, kKickedWithoutReasonFormat, t[0], t[1]);
    });
}

Line BannedLine(const char* name, const char* actor, const char* reason) {
    return Fit(Texts3{name, actor, reason}, [](Line& o, const Texts3& t) {
        return FormatLineTo(o, kBannedFormat, t[0], t[1], t[2]);
    });
}

Line BannedWithoutReasonLine(const char* name, const char* actor) {
    return Fit(Texts2{name, actor}, [](Line& o, const Texts2& t) {
        return FormatLineTo(o, kBannedWithoutReasonFormat, t[0], t[1]);
    });
}

Line UnbannedLine(const char* name, const char* actor) {
    return Fit(Texts2{name, actor}, [](Line& o, const Texts2& t) {
        return FormatLineTo(o, kUnbannedFormat, t[0], t[1]);
    });
}

Line KickedSentence(const char* name, const char* actor, const char* reason) {
    // An empty reason chooses the format without parentheses, so an empty "()" is never sent. The
    // reason must not be null, since its first byte is read.
    if (reason[0] == '\0') {
        return Fit(Texts2{name, actor}, [](Line& o, const Texts2& t) {
            return FormatLineTo(o, kKickedWithoutReasonSentence, t[0], t[1]);
        });
    }
    return Fit(Texts3{name, actor, reason}, [](Line& o, const Texts3& t) {
        return FormatLineTo(o, kKickedSentence, t[0], t[1], t[2]);
    });
}

Line BannedSentence(const char* name, const char* actor, const char* reason) {
    if (reason[0] == '\0') {
        return Fit(Texts2{name, actor}, [](Line& o, const Texts2& t) {
            return FormatLineTo(o, kBannedWithoutReasonSentence, t[0], t[1]);
        });
    }
    return Fit(Texts3{name, actor, reason}, [](Line& o, const Texts3& t) {
        return FormatLineTo(o, kBannedSentence, t[0], t[1], t[2]);
    });
}

Line ChannelLine(const char* channel) {
    return Fit(Texts1{channel},
               [](Line& o, const Texts1& t) { return FormatLineTo(o, kChannelFormat, t[0]); });
}

Line WhisperToLine(const char* name, uint32_t flags, const char* text) {
    // `flags` is captured by value so that both format calls in Fit write the same flags; only the
    // name and the text can be shortened.
    return Fit(Texts2{name, text}, [flags](Line& o, const Texts2& t) {
        return FormatLineTo(o, kWhisperToFormat, t[0], flags, t[1]);
    });
}

Line EmoteLine(const char* name, uint32_t flags, const char* text) {
    return Fit(Texts2{name, text}, [flags](Line& o, const Texts2& t) {
        return FormatLineTo(o, kEmoteFormat, t[0], flags, t[1]);
    });
}

Line WhisperFromLine(const char* name, uint32_t flags, const char* text) {
    return Fit(Texts2{name, text}, [flags](Line& o, const Texts2& t) {
        return FormatLineTo(o, kWhisperFromFormat, t[0], flags, t[1]);
    });
}

Line TalkLine(const char* name, uint32_t flags, const char* text) {
    return Fit(Texts2{name, text}, [flags](Line& o, const Texts2& t) {
        return FormatLineTo(o, kTalkFormat, t[0], flags, t[1]);
    });
}

Line UserFlagsLine(const char* name, uint32_t flags) {
    return Fit(Texts1{name}, [flags](Line& o, const Texts1& t) {
        return FormatLineTo(o, kUserFlagsFormat, t[0], flags);
    });
}

Line InfoLine(const char* text) {
    return Fit(Texts1{text},
               [](Line& o, const Texts1& t) { return FormatLineTo(o, kInfoFormat, t[0]); });
}

Line ErrorLine(const char* text) {
    return Fit(Texts1{text},
               [](Line& o, const Texts1& t) { return FormatLineTo(o, kErrorFormat, t[0]); });
}

Line BroadcastLine(const char* text) {
    return Fit(Texts1{text},
               [](Line& o, const Texts1& t) { return FormatLineTo(o, kBroadcastFormat, t[0]); });
}

// The format opens with a line end, whose two bytes count among the fixed characters.
Line UniqueNameLine(const char* name) {
    return Fit(Texts1{name},
               [](Line& o, const Texts1& t) { return FormatLineTo(o, kUniqueNameFormat, t[0]); });
}

Line LeaveLine(const char* name, uint32_t flags) {
    return Fit(Texts1{name}, [flags](Line& o, const Texts1& t) {
        return FormatLineTo(o, kLeaveFormat, t[0], flags);
    });
}

// The icon is a text too, so in an overlong line it may be shortened along with the name.
Line UserLine(const char* name, uint32_t flags, const char* icon) {
    return Fit(Texts2{name, icon}, [flags](Line& o, const Texts2& t) {
        return FormatLineTo(o, kUserFormat, t[0], flags, t[1]);
    });
}

Line JoinLine(const char* name, uint32_t flags, const char* icon) {
    return Fit(Texts2{name, icon}, [flags](Line& o, const Texts2& t) {
        return FormatLineTo(o, kJoinFormat, t[0], flags, t[1]);
    });
}

} // namespace robotenv
