#include "fuzz_check.h"

#include "core/format.h"
#include "session/context.h"
#include "session/log.h"
#include "session/roster.h"

#include <cstdio>
#include <cstdlib>

namespace robotenv::fuzz {

void Broken(const char* what, const char* file, int line, std::string_view detail) {
    std::fprintf(stderr, "%s:%d: invariant broken: %s\n", file, line, what);
    if (!detail.empty())
        std::fprintf(stderr, "  %s\n", std::string(detail).c_str());
    std::abort();
}

void CheckWindow(const Context& ctx) {
    const ListBox& log = *ctx.controls.eventLog;
    FUZZ_CHECK(log.count() <= kEventLogLines);
    for (int i = 0; i < log.count(); ++i)
        FUZZ_CHECK(log.lineAt(i).size() <= kMaxLogLine);
    FUZZ_CHECK(ctx.channel.size() <= kMaxChannel);
    // The user list shows the listed entries, in the roster's order, and
    // nothing else.
    const ListBox& users = *ctx.controls.userList;
    int line = 0;
    for (const User& u : ctx.roster) {
        FUZZ_CHECK(u.name.size() <= kMaxUserName && u.icon.size() <= kMaxIcon);
        if (!u.listed)
            continue;
        FUZZ_CHECK_SAYING(line < users.count() && users.lineAt(line) == UserListLine(u),
                          "user list line " + std::to_string(line) + " is not the roster's " +
                              EscapeBytes(UserListLine(u)));
        ++line;
    }
    FUZZ_CHECK_SAYING(users.count() == line, "the user list holds more lines than the roster");
    // Between connections the roster outlives the emptied user list until the
    // next login's channel; while a bot is logged in every entry has its line.
    if (ctx.loginState == LoginState::LoggedIn) {
        for (const User& u : ctx.roster)
            FUZZ_CHECK_SAYING(u.listed, "no user list line for " + EscapeBytes(u.name));
    }
}

} // namespace robotenv::fuzz
