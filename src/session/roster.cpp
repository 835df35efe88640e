#include "session/roster.h"

#include "core/format.h"
#include "protocol/catalogue.h"
#include "session/context.h"
#include "session/log.h"
#include "session/transmit.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

namespace robotenv {

namespace {

// A zeroed entry at the end. Every entry is made here, so that running out of
// memory ends the server the same way wherever a user comes from.
User& AppendUser(Context& ctx) {
    try {
        return ctx.roster.emplace_back();
    } catch (const std::bad_alloc&) {
        FormatLineTo(ctx.lineBuffer,
                     ctx.roster.empty() ? "Unable to allocate first user: %s"
                                        : "Unable to allocate additional user: %s",
                     std::strerror(ENOMEM));
        if (ctx.dialogs != nullptr)
            ctx.dialogs->inform(ctx.lineBuffer, BoxIcon::Stop);
        std::exit(1);
    }
}

void ListUser(Context& ctx, const User& user) {
    if (ctx.controls.userList != nullptr)
        ctx.controls.userList->append(UserListLine(user));
}

// The first user-list line, from the top, of a user whose whole name is `name`
// (letter case ignored): "name [icon]". Matching a bare prefix would also hit
// another user whose name merely begins with it, even the bot's own line.
int FindUserLine(const ListBox& list, std::string_view name) {
    for (int i = 0; i < list.count(); ++i) {
        std::string line = list.lineAt(i);
        std::string_view rest = std::string_view(line);
        if (!StartsWithNoCase(rest, name))
            continue;
        rest.remove_prefix(name.size());
        if (rest.size() >= 3 && rest.substr(0, 2) == " [" && rest.back() == ']' &&
            rest.size() - 3 <= kMaxIcon)
            return i;
    }
    return -1;
}

} // namespace

std::string UserListLine(const User& user) {
    return FormatN(127, "%s [%s]", user.name.c_str(), user.icon.c_str());
}

void Channel(Context& ctx, std::string_view name) {
    // Longer names are cut to the 31 characters a channel name holds.
    ctx.channel = Cut(name, kMaxChannel);
    ctx.roster.clear();
    if (ctx.controls.userList != nullptr)
        ctx.controls.userList->clear();
    User& bot = AppendUser(ctx);
    bot.name = Cut(ctx.botName, kMaxUserName);
    bot.icon = "CHAT";
    ListUser(ctx, bot);
    LogF(ctx, "%s joined channel: %s", ctx.botName.c_str(), ctx.channel.c_str());
    FormatLineTo(ctx.lineBuffer, szMessages[EID_CHANNELJOIN], ctx.channel.c_str());
    Transmit(ctx, ctx.lineBuffer);
}

User& AddUser(Context& ctx, std::string_view name, uint32_t defaultFlags,
              const std::string_view* flagsText, std::string_view icon) {
    uint32_t flags = defaultFlags;
    if (flagsText != nullptr)
        ScanHex(*flagsText, flags);
    User& user = AppendUser(ctx);
    // Names and icon tags longer than their fields are cut, not refused.
    user.icon = Cut(icon, kMaxIcon);
    user.name = Cut(name, kMaxUserName);
    user.flags = flags;
    ListUser(ctx, user);
    LogF(ctx, "%s created on %s with flags %.4x", user.name.c_str(), user.icon.c_str(), user.flags);
    ++ctx.reportedUserCount;
    return user;
}

uint32_t SpeakerFlags(std::string_view text) {
    uint32_t flags = 0x10;
    ScanHex(text, flags);
    return flags;
}

User* FindUser(Context& ctx, std::string_view name) {
    for (User& user : ctx.roster) {
        if (EqualsNoCase(user.name, name))
            return &user;
    }
    return nullptr;
}

bool RemoveUser(Context& ctx, std::string_view name, User* entry) {
    bool result = true;
    const std::string printable(name);
    if (entry != nullptr) {
        ctx.roster.erase(ctx.roster.begin() + (entry - ctx.roster.data()));
        --ctx.reportedUserCount;
    } else {
        LogF(ctx, "Unable to relinquish memory for username %s -- not found", printable.c_str());
        result = false;
    }
    int line = ctx.controls.userList != nullptr ? FindUserLine(*ctx.controls.userList, name) : -1;
    if (line < 0) {
        LogF(ctx, "Unable to delete %s from user list -- not found", printable.c_str());
        result = false;
    } else {
        ctx.controls.userList->deleteAt(line);
    }
    return result;
}

} // namespace robotenv
