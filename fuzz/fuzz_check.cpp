#include "fuzz_check.h"

#include "core/format.h"
#include "platform/memory_controls.h"
#include "session/context.h"
#include "session/log.h"
#include "session/roster.h"
#include "support/fakes.h"

#include <cstdio>
#include <cstdlib>

namespace robotenv::fuzz {

void Broken(const char* what, const char* file, int line, std::string_view detail) {
    std::fprintf(stderr, "%s:%d: invariant broken: %s\n", file, line, what);
    if (!detail.empty())
        std::fprintf(stderr, "  %s\n", std::string(detail).c_str());
    std::abort();
}

bool SameBytes(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

// The lists' lines are read in place: this runs after every step, and a copy
// of each line costs more than the step.
void CheckWindow(const test::World& world) {
    const Context& ctx = world.ctx;
    FUZZ_CHECK(ctx.controls.eventLog == &world.window.eventLog &&
               ctx.controls.userList == &world.window.userList);
    const std::deque<std::string>& log = world.window.eventLog.lines;
    FUZZ_CHECK(log.size() <= static_cast<std::size_t>(kEventLogLines));
    for (const std::string& line : log)
        FUZZ_CHECK(line.size() <= kMaxLogLine);
    FUZZ_CHECK(ctx.channel.size() <= kMaxChannel);
    // The user list shows the listed entries, in the roster's order, and
    // nothing else.
    const std::deque<std::string>& users = world.window.userList.lines;
    std::size_t line = 0;
    for (const User& u : ctx.roster) {
        FUZZ_CHECK(u.name.size() <= kMaxUserName && u.icon.size() <= kMaxIcon);
        if (!u.listed)
            continue;
        FUZZ_CHECK_SAYING(line < users.size() && SameBytes(users[line], UserListLine(u)),
                          "user list line " + std::to_string(line) + " is not the roster's " +
                              EscapeBytes(UserListLine(u)));
        ++line;
    }
    FUZZ_CHECK_SAYING(users.size() == line, "the user list holds more lines than the roster");
    // Between connections the roster outlives the emptied user list until the
    // next login's channel; while a bot is logged in every entry has its line.
    if (ctx.loginState == LoginState::LoggedIn) {
        for (const User& u : ctx.roster)
            FUZZ_CHECK_SAYING(u.listed, "no user list line for " + EscapeBytes(u.name));
    }
}

} // namespace robotenv::fuzz

// AddressSanitizer keeps freed memory from reuse for a while (its quarantine,
// 256 MB by default) to catch uses after a free. An input allocates well under
// 1 MB and its world dies with it, so 32 MB still holds back every chunk an
// input frees until the input ends, and the resident size stays bounded
// instead of growing by the full quarantine, whose fresh pages cost more time
// than the checks.
extern "C" const char* __asan_default_options() {
    return "quarantine_size_mb=32";
}
