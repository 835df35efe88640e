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
    // Between connections the roster outlives the emptied user list until the
    // next login's channel.
    if (ctx.loginState != LoginState::LoggedIn)
        return;
    const ListBox& users = *ctx.controls.userList;
    int i = 0;
    for (const User& u : ctx.roster) {
        FUZZ_CHECK(u.name.size() <= kMaxUserName && u.icon.size() <= kMaxIcon);
        FUZZ_CHECK_SAYING(i < users.count() && users.lineAt(i) == UserListLine(u),
                          "user list line " + std::to_string(i) + " is not the roster's " +
                              EscapeBytes(UserListLine(u)));
        ++i;
    }
    FUZZ_CHECK_SAYING(users.count() == i, "the user list holds more lines than the roster");
}

} // namespace robotenv::fuzz
