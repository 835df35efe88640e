// The commands that make a script a test of the bot: awaiting its answers and
// ending the server with a verdict.
#pragma once

#include "commands/script/command_line.h"
#include "commands/script/interpreter.h"

#include <optional>
#include <string>

namespace robotenv {

// The checks of the bot's lines, each "/COMMAND MS TEXT": a line that holds
// TEXT ("/await"), that is TEXT ("/awaitline"), that the regular expression
// TEXT matches ("/awaitre"), or none that holds TEXT for the whole time
// ("/refute"). Each begins a check and leaves its await in the line for the
// script's thread. A line without a number of milliseconds or without text is
// malformed, a pattern that does not compile a script error; with no bot
// logged in the check fails at once.
bool ScriptAwait(ScriptCommandLine& cmd);
bool ScriptAwaitLine(ScriptCommandLine& cmd);
bool ScriptAwaitPattern(ScriptCommandLine& cmd);
bool ScriptRefute(ScriptCommandLine& cmd);

// The MS of a command that takes nothing else, into `ms`. False, and the
// line reported malformed, when its argument is no plain number.
bool ScriptAwaitTime(ScriptCommandLine& cmd, int& ms);

// Ends an await's check with the bot's line, or none when the time ran out.
// A check that has already ended (its bot left meanwhile) stays as it is.
void ReportAwait(Context& ctx, const BotLineAwait& await, const std::optional<std::string>& line);

// "/quit": every waiting check fails, the verdict is logged and the server
// ends with it. The script runs nothing more.
bool ScriptQuit(ScriptCommandLine& cmd);

// The deadline of `seconds` has come: every waiting check fails, the verdict
// is logged and the server ends with status 1.
void EndAtDeadline(Context& ctx, int seconds);

// 0 when no check failed and no script line went wrong, else 1.
int VerdictStatus(const Context& ctx);

} // namespace robotenv
