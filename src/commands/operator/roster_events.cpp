#include "commands/chat/user_actions.h"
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

// Name, actor, optional reason.
Boot BootFields(std::string_view text) {
    const std::size_t first = NameEnd(text);
    const std::size_t second = text.find(' ', first + 1);
    return {text.substr(0, first), text.substr(first + 1, second - first - 1),
            second != kNoSpace ? text.substr(second + 1) : std::string_view()};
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

// The whole text is the name.
Ending LeaveEvent(Chat& chat, Link& link, std::string_view text) {
    Leave(chat, link, text, LeaveStyle::Operator);
    return Ending::Clear;
}

// The whole text, spaces included, is the channel's name. Channel logs and
// sends on its own, and the name stays in the edit line.
Ending ChannelEvent(Chat& chat, Link& link, std::string_view text) {
    Channel(chat, link, text);
    return Ending::Done;
}

// The information line, then the leave line with flags 0, whether or not
// the name is in the roster.
Ending KickEvent(Chat& chat, Link& link, std::string_view text) {
    Kick(chat, link, BootFields(text), BootStyle::InformationAndLeave);
    return Ending::Clear;
}

Ending BanEvent(Chat& chat, Link& link, std::string_view text) {
    Ban(chat, link, BootFields(text), BootStyle::InformationAndLeave);
    return Ending::Clear;
}

} // namespace robotenv
