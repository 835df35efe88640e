// The script command interpreter: one assembled line at a time, on the thread
// that owns the context.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace robotenv {

struct Context;

// What an await line asks the script's own thread to wait for: a line of the
// bot that holds `text`, for at most `ms` milliseconds.
struct BotLineAwait {
    int ms = 0;
    std::string text;
    // The check it decides.
    std::uint64_t check = 0;
};

// Executes one line of the script named `scriptName`, which stood on the file's
// line `lineNumber` (0 when not known, for the reports); the line may be changed
// in place. A sleep the line asks for is left in `sleepMs` (0 when none), an
// await in `await` (none when the line asks for none), for the script's own
// thread to wait out, so the owning thread never waits. Returns 0 when the
// script must stop at once (its successor has started, or it ended the
// scenario), else 1.
int ExecuteScriptLine(Context& ctx, const char* scriptName, int lineNumber, char* line,
                      long& sleepMs, std::optional<BotLineAwait>& await);

} // namespace robotenv
