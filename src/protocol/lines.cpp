#include "protocol/lines.h"

#include "core/format.h"

namespace robotenv {

void WhoisLine(std::string& out, const char* name, const char* channel) {
    FormatLineTo(out, kWhoisFormat, name, channel);
}

void WhoamiLine(std::string& out, const char* botName, const char* channel) {
    FormatLineTo(out, kWhoamiFormat, botName, channel);
}

void SquelchedLine(std::string& out, const char* name) {
    FormatLineTo(out, kSquelchedFormat, name);
}

void UnsquelchedLine(std::string& out, const char* name) {
    FormatLineTo(out, kUnsquelchedFormat, name);
}

void WhoLine(std::string& out, const char* channel) {
    FormatLineTo(out, kWhoFormat, channel);
}

void UserCountLine(std::string& out, int users) {
    FormatLineTo(out, kUserCountFormat, users);
}

void StatsLine(std::string& out, const char* name) {
    FormatLineTo(out, kStatsFormat, name);
}

void DesignatedLine(std::string& out, const char* name) {
    FormatLineTo(out, kDesignatedFormat, name);
}

void KickedLine(std::string& out, const char* name, const char* actor, const char* reason) {
    FormatLineTo(out, kKickedFormat, name, actor, reason);
}

void KickedWithoutReasonLine(std::string& out, const char* name, const char* actor) {
    FormatLineTo(out, kKickedWithoutReasonFormat, name, actor);
}

void BannedLine(std::string& out, const char* name, const char* actor, const char* reason) {
    FormatLineTo(out, kBannedFormat, name, actor, reason);
}

void BannedWithoutReasonLine(std::string& out, const char* name, const char* actor) {
    FormatLineTo(out, kBannedWithoutReasonFormat, name, actor);
}

void UnbannedLine(std::string& out, const char* name, const char* actor) {
    FormatLineTo(out, kUnbannedFormat, name, actor);
}

void ChannelLine(std::string& out, const char* channel) {
    FormatLineTo(out, kChannelFormat, channel);
}

void WhisperToLine(std::string& out, const char* name, uint32_t flags, const char* text) {
    FormatLineTo(out, kWhisperToFormat, name, flags, text);
}

void EmoteLine(std::string& out, const char* name, uint32_t flags, const char* text) {
    FormatLineTo(out, kEmoteFormat, name, flags, text);
}

void WhisperFromLine(std::string& out, const char* name, uint32_t flags, const char* text) {
    FormatLineTo(out, kWhisperFromFormat, name, flags, text);
}

void TalkLine(std::string& out, const char* name, uint32_t flags, const char* text) {
    FormatLineTo(out, kTalkFormat, name, flags, text);
}

void UserFlagsLine(std::string& out, const char* name, uint32_t flags) {
    FormatLineTo(out, kUserFlagsFormat, name, flags);
}

void InfoLine(std::string& out, const char* text) {
    FormatLineTo(out, kInfoFormat, text);
}

void ErrorLine(std::string& out, const char* text) {
    FormatLineTo(out, kErrorFormat, text);
}

void UniqueNameLine(std::string& out, const char* name) {
    FormatLineTo(out, kUniqueNameFormat, name);
}

void LeaveLine(std::string& out, const char* name, uint32_t flags) {
    FormatLineTo(out, kLeaveFormat, name, flags);
}

void UserLine(std::string& out, const char* name, uint32_t flags, const char* icon) {
    FormatLineTo(out, kUserFormat, name, flags, icon);
}

void JoinLine(std::string& out, const char* name, uint32_t flags, const char* icon) {
    FormatLineTo(out, kJoinFormat, name, flags, icon);
}

} // namespace robotenv
