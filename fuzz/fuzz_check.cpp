#include "fuzz_check.h"

#include "core/format.h"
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
    const Chat& chat = world.chat;
    const Link& link = world.link;
    const std::deque<std::string>& log = world.view.log;
    const LineRing& kept = chat.logLines();
    FUZZ_CHECK(log.size() <= static_cast<std::size_t>(kEventLogLines) && kept.size() == log.size());
    FUZZ_CHECK(log.empty() || SameBytes(log.back(), kept.back()));
    for (const std::string& line : log)
        FUZZ_CHECK(line.size() <= kMaxLogLine);
    FUZZ_CHECK(chat.channel().size() <= kMaxChannel);
    // The user list shows the roster's last entries, in order, and nothing
    // else.
    const std::vector<std::string>& users = world.view.users;
    const std::vector<User>& roster = chat.users();
    FUZZ_CHECK_SAYING(users.size() <= roster.size(),
                      "the user list holds more lines than the roster");
    const std::size_t firstListed = roster.size() - users.size();
    for (std::size_t k = 0; k < roster.size(); ++k) {
        const User& u = roster[k];
        FUZZ_CHECK(u.name.size() <= kMaxUserName && u.icon.size() <= kMaxIcon);
        if (k < firstListed)
            continue;
        FUZZ_CHECK_SAYING(SameBytes(users[k - firstListed], UserListLine(u)),
                          "user list line " + std::to_string(k - firstListed) +
                              " is not the roster's " + EscapeBytes(UserListLine(u)));
    }
    // Between connections the roster outlives the emptied user list until the
    // next login's channel; while a bot is logged in every entry has its line.
    if (link.loginState == LoginState::LoggedIn)
        FUZZ_CHECK_SAYING(firstListed == 0, "no user list line for " + EscapeBytes(roster[0].name));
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
