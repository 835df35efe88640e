#include "session/roster.h"

#include "core/format.h"
#include "core/line.h"
#include "protocol/lines.h"
#include "session/context.h"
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
User& Append(Context& ctx, User user) {
    const bool first = ctx.chat.users().empty();
    try {
        return ctx.chat.addUser(std::move(user));
    } catch (const std::bad_alloc&) {
        // Built in place: there is no memory to be had.
        Line text;
        FormatLineTo(text,
                     first ? "Unable to allocate first user: %s"
                           : "Unable to allocate additional user: %s",
                     std::strerror(ENOMEM));
        if (ctx.dialogs != nullptr)
            ctx.dialogs->inform(text, BoxIcon::Stop);
        std::exit(1);
    }
}

} // namespace

void Channel(Context& ctx, std::string_view name) {
    Chat& chat = ctx.chat;
    // Longer names are cut to the 31 characters a channel name holds.
    chat.setChannel(Cut(name, kMaxChannel));
    Append(ctx, {Cut(chat.botName(), kMaxUserName), "CHAT", 0});
    LogF(ctx, "%s joined channel: %s", chat.botName().c_str(), chat.channel().c_str());
    Transmit(ctx, ChannelLine(chat.channel().c_str()));
}

User& AddUser(Context& ctx, std::string_view name, uint32_t defaultFlags,
              const std::string_view* flagsText, std::string_view icon) {
    uint32_t flags = defaultFlags;
    if (flagsText != nullptr)
        ScanHex(*flagsText, flags);
    // Names and icon tags longer than their fields are cut, not refused.
    User& user = Append(ctx, {Cut(name, kMaxUserName), Cut(icon, kMaxIcon), flags});
    LogF(ctx, "%s created on %s with flags %.4x", user.name.c_str(), user.icon.c_str(), user.flags);
    ctx.chat.setUserCount(ctx.chat.userCount() + 1);
    return user;
}

uint32_t SpeakerFlags(std::string_view text) {
    uint32_t flags = 0x10;
    ScanHex(text, flags);
    return flags;
}

bool RemoveUser(Context& ctx, std::string_view name, User* entry) {
    const std::string printable(name);
    if (entry == nullptr) {
        LogF(ctx, "Unable to relinquish memory for username %s -- not found", printable.c_str());
        LogF(ctx, "Unable to delete %s from user list -- not found", printable.c_str());
        return false;
    }
    const bool listed = ctx.chat.removeUser(*entry);
    ctx.chat.setUserCount(ctx.chat.userCount() - 1);
    if (!listed) {
        LogF(ctx, "Unable to delete %s from user list -- not found", printable.c_str());
        return false;
    }
    return true;
}

} // namespace robotenv
