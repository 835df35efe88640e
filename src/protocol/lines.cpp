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
void Fit(std::string& out, const std::array<const char*, N>& texts, Format format) {
    std::array<std::size_t, N> lengths;
    std::size_t textLength = 0;
    for (std::size_t i = 0; i < N; ++i) {
        lengths[i] = std::strlen(texts[i]);
        textLength += lengths[i];
    }
    const std::size_t whole = format(out, texts);
    if (whole <= kMaxLine)
        return;
    const std::size_t fixed = whole - textLength;
    // No format writes that much of its own; should one, the cut line stands.
    if (fixed >= kMaxLine)
        return;
    const std::size_t share = FairShare(lengths, kMaxLine - fixed);
    std::array<std::string, N> shortened;
    std::array<const char*, N> fitted;
    for (std::size_t i = 0; i < N; ++i) {
        shortened[i] = Cut(std::string_view(texts[i], lengths[i]), share);
        fitted[i] = shortened[i].c_str();
    }
    format(out, fitted);
}

// The formats' arguments, in a form Fit can call again.
using Texts1 = std::array<const char*, 1>;
using Texts2 = std::array<const char*, 2>;
using Texts3 = std::array<const char*, 3>;

} // namespace

void WhoisLine(std::string& out, const char* name, const char* channel) {
    Fit(out, Texts2{name, channel},
        [](std::string& o, const Texts2& t) { return FormatLineTo(o, kWhoisFormat, t[0], t[1]); });
}

void WhoamiLine(std::string& out, const char* botName, const char* channel) {
    Fit(out, Texts2{botName, channel},
        [](std::string& o, const Texts2& t) { return FormatLineTo(o, kWhoamiFormat, t[0], t[1]); });
}

void SquelchedLine(std::string& out, const char* name) {
    Fit(out, Texts1{name},
        [](std::string& o, const Texts1& t) { return FormatLineTo(o, kSquelchedFormat, t[0]); });
}

void UnsquelchedLine(std::string& out, const char* name) {
    Fit(out, Texts1{name},
        [](std::string& o, const Texts1& t) { return FormatLineTo(o, kUnsquelchedFormat, t[0]); });
}

void WhoLine(std::string& out, const char* channel) {
    Fit(out, Texts1{channel},
        [](std::string& o, const Texts1& t) { return FormatLineTo(o, kWhoFormat, t[0]); });
}

void UserCountLine(std::string& out, int users) {
    FormatLineTo(out, kUserCountFormat, users);
}

void StatsLine(std::string& out, const char* name) {
    Fit(out, Texts1{name},
        [](std::string& o, const Texts1& t) { return FormatLineTo(o, kStatsFormat, t[0]); });
}

void DesignatedLine(std::string& out, const char* name) {
    Fit(out, Texts1{name},
        [](std::string& o, const Texts1& t) { return FormatLineTo(o, kDesignatedFormat, t[0]); });
}

void KickedLine(std::string& out, const char* name, const char* actor, const char* reason) {
    Fit(out, Texts3{name, actor, reason}, [](std::string& o, const Texts3& t) {
        return FormatLineTo(o, kKickedFormat, t[0], t[1], t[2]);
    });
}

void KickedWithoutReasonLine(std::string& out, const char* name, const char* actor) {
    Fit(out, Texts2{name, actor}, [](std::string& o, const Texts2& t) {
        return FormatLineTo(o, kKickedWithoutReasonFormat, t[0], t[1]);
    });
}

void BannedLine(std::string& out, const char* name, const char* actor, const char* reason) {
    Fit(out, Texts3{name, actor, reason}, [](std::string& o, const Texts3& t) {
        return FormatLineTo(o, kBannedFormat, t[0], t[1], t[2]);
    });
}

void BannedWithoutReasonLine(std::string& out, const char* name, const char* actor) {
    Fit(out, Texts2{name, actor}, [](std::string& o, const Texts2& t) {
        return FormatLineTo(o, kBannedWithoutReasonFormat, t[0], t[1]);
    });
}

void UnbannedLine(std::string& out, const char* name, const char* actor) {
    Fit(out, Texts2{name, actor}, [](std::string& o, const Texts2& t) {
        return FormatLineTo(o, kUnbannedFormat, t[0], t[1]);
    });
}

void KickedSentence(std::string& out, const char* name, const char* actor, const char* reason) {
    if (reason[0] == '\0') {
        Fit(out, Texts2{name, actor}, [](std::string& o, const Texts2& t) {
            return FormatLineTo(o, kKickedWithoutReasonSentence, t[0], t[1]);
        });
        return;
    }
    Fit(out, Texts3{name, actor, reason}, [](std::string& o, const Texts3& t) {
        return FormatLineTo(o, kKickedSentence, t[0], t[1], t[2]);
    });
}

void BannedSentence(std::string& out, const char* name, const char* actor, const char* reason) {
    if (reason[0] == '\0') {
        Fit(out, Texts2{name, actor}, [](std::string& o, const Texts2& t) {
            return FormatLineTo(o, kBannedWithoutReasonSentence, t[0], t[1]);
        });
        return;
    }
    Fit(out, Texts3{name, actor, reason}, [](std::string& o, const Texts3& t) {
        return FormatLineTo(o, kBannedSentence, t[0], t[1], t[2]);
    });
}

void ChannelLine(std::string& out, const char* channel) {
    Fit(out, Texts1{channel},
        [](std::string& o, const Texts1& t) { return FormatLineTo(o, kChannelFormat, t[0]); });
}

void WhisperToLine(std::string& out, const char* name, uint32_t flags, const char* text) {
    Fit(out, Texts2{name, text}, [flags](std::string& o, const Texts2& t) {
        return FormatLineTo(o, kWhisperToFormat, t[0], flags, t[1]);
    });
}

void EmoteLine(std::string& out, const char* name, uint32_t flags, const char* text) {
    Fit(out, Texts2{name, text}, [flags](std::string& o, const Texts2& t) {
        return FormatLineTo(o, kEmoteFormat, t[0], flags, t[1]);
    });
}

void WhisperFromLine(std::string& out, const char* name, uint32_t flags, const char* text) {
    Fit(out, Texts2{name, text}, [flags](std::string& o, const Texts2& t) {
        return FormatLineTo(o, kWhisperFromFormat, t[0], flags, t[1]);
    });
}

void TalkLine(std::string& out, const char* name, uint32_t flags, const char* text) {
    Fit(out, Texts2{name, text}, [flags](std::string& o, const Texts2& t) {
        return FormatLineTo(o, kTalkFormat, t[0], flags, t[1]);
    });
}

void UserFlagsLine(std::string& out, const char* name, uint32_t flags) {
    Fit(out, Texts1{name}, [flags](std::string& o, const Texts1& t) {
        return FormatLineTo(o, kUserFlagsFormat, t[0], flags);
    });
}

void InfoLine(std::string& out, const char* text) {
    Fit(out, Texts1{text},
        [](std::string& o, const Texts1& t) { return FormatLineTo(o, kInfoFormat, t[0]); });
}

void ErrorLine(std::string& out, const char* text) {
    Fit(out, Texts1{text},
        [](std::string& o, const Texts1& t) { return FormatLineTo(o, kErrorFormat, t[0]); });
}

void UniqueNameLine(std::string& out, const char* name) {
    Fit(out, Texts1{name},
        [](std::string& o, const Texts1& t) { return FormatLineTo(o, kUniqueNameFormat, t[0]); });
}

void LeaveLine(std::string& out, const char* name, uint32_t flags) {
    Fit(out, Texts1{name}, [flags](std::string& o, const Texts1& t) {
        return FormatLineTo(o, kLeaveFormat, t[0], flags);
    });
}

void UserLine(std::string& out, const char* name, uint32_t flags, const char* icon) {
    Fit(out, Texts2{name, icon}, [flags](std::string& o, const Texts2& t) {
        return FormatLineTo(o, kUserFormat, t[0], flags, t[1]);
    });
}

void JoinLine(std::string& out, const char* name, uint32_t flags, const char* icon) {
    Fit(out, Texts2{name, icon}, [flags](std::string& o, const Texts2& t) {
        return FormatLineTo(o, kJoinFormat, t[0], flags, t[1]);
    });
}

} // namespace robotenv
