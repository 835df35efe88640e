// The script command interpreter: one assembled line at a time, on the thread
// that runs the event loop.
#pragma once

#include <cstdint>

namespace robotenv {

struct ScriptScope;

// What a line asks of its script besides what it does at once: a pause of
// `sleepMs` milliseconds before the next line, or to wait for the check
// `awaitedCheck` to end. Neither when both are 0.
struct ScriptLinePause {
    long sleepMs = 0;
    std::uint64_t awaitedCheck = 0;
};

// Executes one line of the script named `scriptName`, which stood on the file's
// line `lineNumber` (0 when not known, for the reports); the line may be changed
// in place. Its checks look at the bot's lines after its script's `place` in
// their stream (0: none, only at what comes after their begin). `strayDollar` says that the line lost a
// "$" that began no variable when it was assembled. What it asks its script
// to wait for is left in `pause`, for the script engine to wait out without
// waiting itself. A line that looks like a command but does not run is
// warned of. Returns 0 when the script must stop at once (its successor has
// started, or it ended the scenario), else 1.
int ExecuteScriptLine(ScriptScope& scope, const char* scriptName, int lineNumber, char* line,
                      ScriptLinePause& pause, std::uint64_t place = 0, bool strayDollar = false);

} // namespace robotenv
