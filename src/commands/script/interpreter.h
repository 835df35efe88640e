// The script command interpreter: one assembled line at a time, on the thread
// that owns the context.
#pragma once

#include <optional>
#include <string>

namespace robotenv {

struct Context;

// What an await line asks the script's own thread to wait for: a line of the
// bot that holds `szText`, for at most `nMs` milliseconds.
struct BotLineAwait {
    int nMs = 0;
    std::string szText;
};

// Executes one line of the script named `szScript`; the line may be changed
// in place. A sleep the line asks for is left in `nSleepMs` (0 when none), an
// await in `await` (none when the line asks for none), for the script's own
// thread to wait out, so the owning thread never waits. Returns 0 when the
// script must stop at once (its successor has started, or it ended the
// scenario), else 1.
int ExecuteScriptLine(Context& ctx, const char* szScript, char* line, long& nSleepMs,
                      std::optional<BotLineAwait>& await);

} // namespace robotenv
