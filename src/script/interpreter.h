// The script command interpreter: one assembled line at a time, on the thread
// that owns the context.
#pragma once

namespace robotenv {

struct Context;

// Executes one line of the script named `szScript`; the line may be changed
// in place. A sleep the line asks for is left in `nSleepMs` (0 when none) for
// the script's own thread to wait out, so the owning thread never waits.
// Returns 0 when the script must stop at once (its successor has started),
// else 1.
int ExecuteScriptLine(Context& ctx, const char* szScript, char* line, long& nSleepMs);

} // namespace robotenv
