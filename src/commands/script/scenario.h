// The commands that make a script a test of the bot: awaiting its answers and
// ending the server with a verdict.
#pragma once

#include "commands/script/command_line.h"
#include "commands/script/interpreter.h"

#include <optional>
#include <string>

namespace robotenv {

// "/await MS TEXT": begins a check and leaves its await in the line for the
// script's thread. A line without a number of milliseconds or without text is
// malformed; with no bot logged in the check fails at once.
bool ScriptAwait(ScriptCommandLine& cmd);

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
