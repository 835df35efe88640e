#include "session/roster.h"

#include "core/format.h"
#include "protocol/lines.h"
#include "session/context.h"
#include "session/log.h"
#include "session/transmit.h"

#include <algorithm>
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

void ListUser(Context& ctx, User& user) {
    if (ctx.controls.userList == nullptr)
        return;
    ctx.controls.userList->append(UserListLine(user));
    user.listed = true;
}

} // namespace

std::string UserListLine(const User& user) {
    return FormatN(127, "%s [%s]", user.name.c_str(), user.icon.c_str());
}

void ClearUserList(Context& ctx) {
    if (ctx.controls.userList != nullptr)
        ctx.controls.userList->clear();
    for (User& user : ctx.roster)
        user.listed = false;
}

void Channel(Context& ctx, std::string_view name) {
    // Longer names are cut to the 31 characters a channel name holds.
    ctx.channel = Cut(name, kMaxChannel);
    ctx.roster.clear();
    ClearUserList(ctx);
    User& bot = AppendUser(ctx);
    bot.name = Cut(ctx.botName, kMaxUserName);
    bot.icon = "CHAT";
    ListUser(ctx, bot);
    LogF(ctx, "%s joined channel: %s", ctx.botName.c_str(), ctx.channel.c_str());
    ChannelLine(ctx.lineBuffer, ctx.channel.c_str());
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
    const std::string printable(name);
    if (entry == nullptr) {
        LogF(ctx, "Unable to relinquish memory for username %s -- not found", printable.c_str());
        LogF(ctx, "Unable to delete %s from user list -- not found", printable.c_str());
        return false;
    }
    Roster& roster = ctx.roster;
    const auto at = roster.begin() + (entry - roster.data());
    const bool listed = entry->listed;
    const auto line = std::count_if(roster.begin(), at, [](const User& u) { return u.listed; });
    roster.erase(at);
    --ctx.reportedUserCount;
    if (!listed) {
        LogF(ctx, "Unable to delete %s from user list -- not found", printable.c_str());
        return false;
    }
    ctx.controls.userList->deleteAt(static_cast<int>(line));
    return true;
}

} // namespace robotenv
