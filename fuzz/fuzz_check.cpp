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
    const ListBox& log = *ctx.hwnd.EventLog;
    FUZZ_CHECK(log.count() <= kEventLogLines);
    for (int i = 0; i < log.count(); ++i)
        FUZZ_CHECK(log.lineAt(i).size() <= kMaxLogLine);
    FUZZ_CHECK(ctx.szChannel.size() <= kMaxChannel);
    // Between connections the roster outlives the emptied user list until the
    // next login's channel.
    if (ctx.nLoggedIn != BL_LOGGEDIN)
        return;
    const ListBox& users = *ctx.hwnd.UserList;
    int i = 0;
    for (const Usertype* u = ctx.Users.head; u != nullptr; u = u->next, ++i) {
        FUZZ_CHECK(u->szName.size() <= kMaxUserName && u->szIcon.size() <= kMaxIcon);
        FUZZ_CHECK_SAYING(i < users.count() && users.lineAt(i) == UserListLine(*u),
                          "user list line " + std::to_string(i) + " is not the roster's " +
                              EscapeBytes(UserListLine(*u)));
    }
    FUZZ_CHECK_SAYING(users.count() == i, "the user list holds more lines than the roster");
}

} // namespace robotenv::fuzz
