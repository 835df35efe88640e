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

Roster::~Roster() {
    // Iteratively: a long roster must not recurse.
    while (head != nullptr) {
        Usertype* next = head->next;
        delete head;
        head = next;
    }
}

int Roster::size() const {
    int n = 0;
    for (const Usertype* u = head; u != nullptr; u = u->next)
        ++n;
    return n;
}

std::string UserListLine(const Usertype& user) {
    return FormatN(127, "%s [%s]", user.szName.c_str(), user.szIcon.c_str());
}

void Channel(Context& ctx, std::string_view name) {
    // Longer names are cut to the 31 characters a channel name holds.
    ctx.szChannel = Cut(name, kMaxChannel);
    FreeUsers(ctx);
    Usertype* bot = AllocUser(ctx);
    bot->szName = Cut(ctx.szBotName, kMaxUserName);
    bot->szIcon = "CHAT";
    FormatLineTo(ctx.szBuffer, "%s [%s]", bot->szName.c_str(), bot->szIcon.c_str());
    if (ctx.hwnd.UserList != nullptr) {
        ctx.hwnd.UserList->clear();
        ctx.hwnd.UserList->append(ctx.szBuffer);
    }
    LogF(ctx, "%s joined channel: %s", ctx.szBotName.c_str(), ctx.szChannel.c_str());
    FormatLineTo(ctx.szBuffer, szMessages[EID_CHANNELJOIN], ctx.szChannel.c_str());
    Transmit(ctx, ctx.szBuffer);
}

Usertype* AllocUser(Context& ctx) {
    Roster& roster = ctx.Users;
    Usertype* user = new (std::nothrow) Usertype;
    if (user == nullptr) {
        FormatLineTo(ctx.szBuffer,
                     roster.head == nullptr ? "Unable to allocate first user: %s"
                                            : "Unable to allocate additional user: %s",
                     std::strerror(ENOMEM));
        if (ctx.dialogs != nullptr)
            ctx.dialogs->inform(ctx.szBuffer, BoxIcon::Stop);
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
    Roster& roster = ctx.Users;
    while (roster.head != nullptr) {
        Usertype* next = roster.head->next;
        delete roster.head;
        roster.head = next;
    }
    roster.tail = nullptr;
}

Usertype& AddUser(Context& ctx, std::string_view name, uint32_t defaultFlags,
                  const std::string_view* flagsText, std::string_view icon) {
    uint32_t flags = defaultFlags;
    if (flagsText != nullptr)
        ScanHex(*flagsText, flags);
    Usertype* user = AllocUser(ctx);
    // Names and icon tags longer than their fields are cut, not refused.
    user->szIcon = Cut(icon, kMaxIcon);
    user->szName = Cut(name, kMaxUserName);
    user->nFlags = flags;
    if (ctx.hwnd.UserList != nullptr)
        ctx.hwnd.UserList->append(UserListLine(*user));
    LogF(ctx, "%s created on %s with flags %.4x", user->szName.c_str(), user->szIcon.c_str(),
         user->nFlags);
    ++ctx.nUsers;
    return *user;
}

uint32_t SpeakerFlags(std::string_view text) {
    uint32_t flags = 0x10;
    ScanHex(text, flags);
    return flags;
}

Usertype* FindUser(Context& ctx, std::string_view name, Usertype*& entry) {
    Usertype* previous = nullptr;
    for (Usertype* u = ctx.Users.head; u != nullptr; previous = u, u = u->next) {
        if (EqualsNoCase(u->szName, name)) {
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

int FreeUser(Context& ctx, std::string_view name, Usertype* entry, Usertype* previous) {
    if (entry == nullptr)
        previous = FindUser(ctx, name, entry);
    int result = 1;
    std::string printable(name);
    if (entry != nullptr) {
        Roster& roster = ctx.Users;
        if (previous == nullptr)
            roster.head = entry->next;
        else
            previous->next = entry->next;
        if (roster.tail == entry)
            roster.tail = previous;
        --ctx.nUsers;
        delete entry;
    } else {
        LogF(ctx, "Unable to relinquish memory for username %s -- not found", printable.c_str());
        result = 0;
    }
    int line = ctx.hwnd.UserList != nullptr ? FindUserLine(*ctx.hwnd.UserList, name) : -1;
    if (line < 0) {
        LogF(ctx, "Unable to delete %s from user list -- not found", printable.c_str());
        result = 0;
    } else {
        ctx.hwnd.UserList->deleteAt(line);
    }
    return result;
}

} // namespace robotenv
