#include "commands/operator/events.h"
#include "commands/operator/fields.h"
#include "core/format.h"
#include "protocol/catalogue.h"
#include "session/context.h"
#include "session/log.h"
#include "session/roster.h"
#include "session/transmit.h"

namespace robotenv {

namespace {

// Logged when a leaving user's roster entry or user-list line was missing.
constexpr const char* kNotInDataList = "WARNING: User not in data list!";

} // namespace

// Name, flags field, icon. The icon's separator is looked for from the second
// character after the first space, so the flags field is never empty.
Ending JoinEvent(Context& ctx, int, std::string_view text) {
    std::size_t first = text.find(' ');
    if (first == kNoSpace)
        return Ending::Keep;
    std::size_t beforeIcon = text.find(' ', first + 2);
    if (beforeIcon == kNoSpace)
        return Ending::Keep;
    const std::string_view flags = text.substr(first + 1, beforeIcon - first - 1);
    // A flags field without a number leaves the user's flags at 0.
    const User& user = AddUser(ctx, Field(text, 0, first), 0, &flags, Field(text, beforeIcon + 1));
    // The stored entry, so that the line shows the roster's limits on names and icons.
    ctx.lineBuffer =
        FormatLine(szMessages[EID_JOIN], user.name.c_str(), user.flags, user.icon.c_str());
    return Ending::Common;
}

// The whole text is the name. The leave line carries the name as typed and the
// flags stored for the user.
Ending LeaveEvent(Context& ctx, int, std::string_view text) {
    const std::string name(text);
    User* entry = FindUser(ctx, name);
    if (entry == nullptr) {
        if (!RemoveUser(ctx, name, nullptr))
            Log(ctx, kNotInDataList);
        return Ending::Clear;
    }
    LogF(ctx, "%s left channel %s", name.c_str(), ctx.channel.c_str());
    FormatLineTo(ctx.lineBuffer, szMessages[EID_LEAVE], name.c_str(), entry->flags);
    if (!RemoveUser(ctx, name, entry))
        Log(ctx, kNotInDataList);
    return Ending::Common;
}

// Name, actor, optional reason: the information line, then the leave line with
// flags 0, whether or not the name is in the roster.
Ending KickOrBanEvent(Context& ctx, int code, std::string_view text) {
    std::size_t first = text.find(' ');
    if (first == kNoSpace)
        return Ending::Keep;
    const std::string name = Field(text, 0, first);
    std::size_t second = text.find(' ', first + 1);
    const std::string actor = Field(text, first + 1, second);
    const char* format = szMessages[code - CMD_TEXT];
    if (second != kNoSpace && second + 1 < text.size()) {
        ctx.lineBuffer =
            FormatLine(format, name.c_str(), actor.c_str(), Field(text, second + 1).c_str());
    } else {
        // Without a reason the line ends with the actor: the " ()." and the
        // closing quote give way to a full stop and the quote. The line is built
        // whole first, so that only the finished line is cut to the buffer.
        std::string line = FormatN(kMaxLogLine, format, name.c_str(), actor.c_str(), "");
        line.resize(line.size() - 5);
        ctx.lineBuffer = Cut(line + ".\"", kMaxLine);
    }
    Log(ctx, ctx.lineBuffer);
    Transmit(ctx, ctx.lineBuffer);
    FormatLineTo(ctx.lineBuffer, szMessages[EID_LEAVE], name.c_str(), 0u);
    RemoveUser(ctx, name, FindUser(ctx, name));
    return Ending::Common;
}

// The whole text, spaces included, is the channel's name. Channel logs and
// sends on its own, and the name stays in the edit line.
Ending ChannelEvent(Context& ctx, int, std::string_view text) {
    if (!text.empty())
        Channel(ctx, text);
    return Ending::Keep;
}

} // namespace robotenv
