// The commands that make a script a test of the bot: ending the server with a
// verdict.
#pragma once

#include "commands/script/command_line.h"

namespace robotenv {

// "/quit": every waiting check fails, the verdict is logged and the server
// ends with it. No script runs anything more.
bool ScriptQuit(ScriptCommandLine& cmd);

// The deadline of `seconds` has come: every waiting check fails, the verdict
// is logged and the server ends with status 1.
void EndAtDeadline(Context& ctx, int seconds);

// 0 when no check failed and no script line went wrong, else 1.
int VerdictStatus(const Context& ctx);

} // namespace robotenv
