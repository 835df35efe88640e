#include "session/roster.h"

#include "core/format.h"
#include "core/line.h"
#include "protocol/lines.h"
#include "session/link.h"
#include "session/log.h"
#include "session/transmit.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

namespace robotenv {

namespace {

// Every entry is added here, so that running out of memory ends the server
// the same way wherever a user comes from.
User& Append(Chat& chat, Dialogs* dialogs, User user) {
    const bool first = chat.users().empty();
    try {
        return chat.addUser(std::move(user));
    } catch (const std::bad_alloc&) {
        // Built in place: there is no memory to be had.
        Line text;
        FormatLineTo(text,
                     first ? "Unable to allocate first user: %s"
                           : "Unable to allocate additional user: %s",
                     std::strerror(ENOMEM));
        if (dialogs != nullptr)
            dialogs->inform(text, BoxIcon::Stop);
        std::exit(1);
    }
}

} // namespace

void Channel(Chat& chat, Link& link, std::string_view name) {
    // Longer names are cut to the 31 characters a channel name holds.
    chat.setChannel(Cut(name, kMaxChannel));
    const User& bot = Append(chat, link.dialogs, {Cut(chat.botName(), kMaxUserName), "CHAT", 0});
    // Its fields, before the log's observers may move the roster.
    const Line botLine = UserLine(bot.name.c_str(), bot.flags, bot.icon.c_str());
    LogF(chat, "%s joined channel: %s", chat.botName().c_str(), chat.channel().c_str());
    Transmit(link, ChannelLine(chat.channel().c_str()));
    // The bot heads the channel's list, as a user of it.
    if (chat.listsBot())
        Transmit(link, botLine);
}

User& AddUser(Chat& chat, Dialogs* dialogs, std::string_view name, uint32_t defaultFlags,
              const std::string_view* flagsText, std::string_view icon) {
    uint32_t flags = defaultFlags;
    if (flagsText != nullptr)
        ScanHex(*flagsText, flags);
    // Names and icon tags longer than their fields are cut, not refused.
    User& user = Append(chat, dialogs, {Cut(name, kMaxUserName), Cut(icon, kMaxIcon), flags});
    LogF(chat, "%s created on %s with flags %.4x", user.name.c_str(), user.icon.c_str(),
         user.flags);
    chat.setUserCount(chat.userCount() + 1);
    return user;
}

uint32_t SpeakerFlags(std::string_view text) {
    uint32_t flags = 0x10;
    ScanHex(text, flags);
    return flags;
}

bool RemoveUser(Chat& chat, std::string_view name, User* entry) {
    const std::string printable(name);
    if (entry == nullptr) {
        LogF(chat, "Unable to relinquish memory for username %s -- not found", printable.c_str());
        LogF(chat, "Unable to delete %s from user list -- not found", printable.c_str());
        return false;
    }
    const bool listed = chat.removeUser(*entry);
    chat.setUserCount(chat.userCount() - 1);
    if (!listed) {
        LogF(chat, "Unable to delete %s from user list -- not found", printable.c_str());
        return false;
    }
    return true;
}

} // namespace robotenv
