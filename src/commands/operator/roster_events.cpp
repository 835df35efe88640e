#include "commands/operator/events.h"
#include "commands/operator/fields.h"
#include "core/format.h"
#include "protocol/lines.h"
#include "session/chat.h"
#include "session/link.h"
#include "session/log.h"
#include "session/roster.h"
#include "session/transmit.h"

namespace robotenv {

namespace {

// Logged when a leaving user's roster entry or user-list line was missing.
constexpr const char* kNotInDataList = "WARNING: User not in data list!";

// Name, actor, optional reason: the information line, then the leave line with
// flags 0, whether or not the name is in the roster.
Ending Boot(Chat& chat, Link& link, std::string_view text, BootLine withReason,
            Line (*withoutReason)(const char* name, const char* actor)) {
    const std::size_t first = NameEnd(text);
    const std::string name = Field(text, 0, first);
    std::size_t second = text.find(' ', first + 1);
    const std::string actor = Field(text, first + 1, second);
    Emit(chat, link,
         second != kNoSpace && second + 1 < text.size()
             ? withReason(name.c_str(), actor.c_str(), Field(text, second + 1).c_str())
             : withoutReason(name.c_str(), actor.c_str()));
    const Line leave = LeaveLine(name.c_str(), 0u);
    RemoveUser(chat, name, chat.findUser(name));
    return Emit(chat, link, leave);
}

} // namespace

// Name, flags field, icon. The icon's separator is looked for from the second
// character after the first space, so the flags field is never empty.
Ending JoinEvent(Chat& chat, Link& link, std::string_view text) {
    const std::size_t first = NameEnd(text);
    const std::size_t beforeIcon = text.find(' ', first + 2);
    const std::string_view flags = text.substr(first + 1, beforeIcon - first - 1);
    // A flags field without a number leaves the user's flags at 0.
    const User& user =
        AddUser(chat, link.dialogs, Field(text, 0, first), 0, &flags, Field(text, beforeIcon + 1));
    // The stored entry, so that the line shows the roster's limits on names and icons.
    return Emit(chat, link, JoinLine(user.name.c_str(), user.flags, user.icon.c_str()));
}

// The whole text is the name. The leave line carries the name as typed and
// the flags stored for the user.
Ending LeaveEvent(Chat& chat, Link& link, std::string_view text) {
    const std::string name(text);
    User* entry = chat.findUser(name);
    if (entry == nullptr) {
        if (!RemoveUser(chat, name, nullptr))
            Log(chat, kNotInDataList);
        return Ending::Clear;
    }
    LogF(chat, "%s left channel %s", name.c_str(), chat.channel().c_str());
    const Line leave = LeaveLine(name.c_str(), entry->flags);
    if (!RemoveUser(chat, name, entry))
        Log(chat, kNotInDataList);
    return Emit(chat, link, leave);
}

// The whole text, spaces included, is the channel's name. Channel logs and
// sends on its own, and the name stays in the edit line.
Ending ChannelEvent(Chat& chat, Link& link, std::string_view text) {
    Channel(chat, link, text);
    return Ending::Done;
}

Ending KickEvent(Chat& chat, Link& link, std::string_view text) {
    return Boot(chat, link, text, KickedLine, KickedWithoutReasonLine);
}

Ending BanEvent(Chat& chat, Link& link, std::string_view text) {
    return Boot(chat, link, text, BannedLine, BannedWithoutReasonLine);
}

} // namespace robotenv
