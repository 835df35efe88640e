#include "session/roster.h"

#include "core/format.h"
#include "protocol/lines.h"
#include "session/context.h"
#include "session/log.h"
#include "session/transmit.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

namespace robotenv {

Roster::~Roster() {
    // Iteratively: a long roster must not recurse.
    while (head != nullptr) {
        User* next = head->next;
        delete head;
        head = next;
    }
}

int Roster::size() const {
    int n = 0;
    for (const User* u = head; u != nullptr; u = u->next)
        ++n;
    return n;
}

std::string UserListLine(const User& user) {
    return FormatN(127, "%s [%s]", user.name.c_str(), user.icon.c_str());
}

void Channel(Context& ctx, std::string_view name) {
    // Longer names are cut to the 31 characters a channel name holds.
    ctx.channel = Cut(name, kMaxChannel);
    FreeUsers(ctx);
    User* bot = AllocUser(ctx);
    bot->name = Cut(ctx.botName, kMaxUserName);
    bot->icon = "CHAT";
    FormatLineTo(ctx.lineBuffer, "%s [%s]", bot->name.c_str(), bot->icon.c_str());
    if (ctx.controls.userList != nullptr) {
        ctx.controls.userList->clear();
        ctx.controls.userList->append(ctx.lineBuffer);
    }
    LogF(ctx, "%s joined channel: %s", ctx.botName.c_str(), ctx.channel.c_str());
    ChannelLine(ctx.lineBuffer, ctx.channel.c_str());
    Transmit(ctx, ctx.lineBuffer);
}

User* AllocUser(Context& ctx) {
    Roster& roster = ctx.roster;
    User* user = new (std::nothrow) User;
    if (user == nullptr) {
        FormatLineTo(ctx.lineBuffer,
                     roster.head == nullptr ? "Unable to allocate first user: %s"
                                            : "Unable to allocate additional user: %s",
                     std::strerror(ENOMEM));
        if (ctx.dialogs != nullptr)
            ctx.dialogs->inform(ctx.lineBuffer, BoxIcon::Stop);
        FreeUsers(ctx);
        std::exit(1);
    }
    if (roster.head == nullptr)
        roster.head = user;
    else
        roster.tail->next = user;
    roster.tail = user;
    return user;
}

void FreeUsers(Context& ctx) {
    Roster& roster = ctx.roster;
    while (roster.head != nullptr) {
        User* next = roster.head->next;
        delete roster.head;
        roster.head = next;
    }
    roster.tail = nullptr;
}

User& AddUser(Context& ctx, std::string_view name, uint32_t defaultFlags,
              const std::string_view* flagsText, std::string_view icon) {
    uint32_t flags = defaultFlags;
    if (flagsText != nullptr)
        ScanHex(*flagsText, flags);
    User* user = AllocUser(ctx);
    // Names and icon tags longer than their fields are cut, not refused.
    user->icon = Cut(icon, kMaxIcon);
    user->name = Cut(name, kMaxUserName);
    user->flags = flags;
    if (ctx.controls.userList != nullptr)
        ctx.controls.userList->append(UserListLine(*user));
    LogF(ctx, "%s created on %s with flags %.4x", user->name.c_str(), user->icon.c_str(),
         user->flags);
    ++ctx.reportedUserCount;
    return *user;
}

uint32_t SpeakerFlags(std::string_view text) {
    uint32_t flags = 0x10;
    ScanHex(text, flags);
    return flags;
}

User* FindUser(Context& ctx, std::string_view name, User*& entry) {
    User* previous = nullptr;
    for (User* u = ctx.roster.head; u != nullptr; previous = u, u = u->next) {
        if (EqualsNoCase(u->name, name)) {
            entry = u;
            return previous;
        }
    }
    entry = nullptr;
    return previous;
}

// The first user-list line, from the top, of a user whose whole name is `name`
// (letter case ignored): "name [icon]". Matching a bare prefix would also hit
// another user whose name merely begins with it, even the bot's own line.
static int FindUserLine(const ListBox& list, std::string_view name) {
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

int FreeUser(Context& ctx, std::string_view name, User* entry, User* previous) {
    if (entry == nullptr)
        previous = FindUser(ctx, name, entry);
    int result = 1;
    std::string printable(name);
    if (entry != nullptr) {
        Roster& roster = ctx.roster;
        if (previous == nullptr)
            roster.head = entry->next;
        else
            previous->next = entry->next;
        if (roster.tail == entry)
            roster.tail = previous;
        --ctx.reportedUserCount;
        delete entry;
    } else {
        LogF(ctx, "Unable to relinquish memory for username %s -- not found", printable.c_str());
        result = 0;
    }
    int line = ctx.controls.userList != nullptr ? FindUserLine(*ctx.controls.userList, name) : -1;
    if (line < 0) {
        LogF(ctx, "Unable to delete %s from user list -- not found", printable.c_str());
        result = 0;
    } else {
        ctx.controls.userList->deleteAt(line);
    }
    return result;
}

} // namespace robotenv
