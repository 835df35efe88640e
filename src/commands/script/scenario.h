// The commands that make a script a test of the bot: awaiting its answers and
// ending the server with a verdict.
#pragma once

#include "commands/script/command_line.h"
#include "commands/script/interpreter.h"

#include <optional>
#include <string>

namespace robotenv {

// SCR_AWAIT: reads "MS TEXT" and leaves it in `await`; a line without both
// logs the malformed-command line.
void ScriptAwait(ScriptCommandLine& cmd, std::optional<BotLineAwait>& await);

// Logs how an await ended (the bot's line, or none when the time ran out) and
// counts it for the verdict.
void ReportAwait(Context& ctx, const char* scriptName, const BotLineAwait& await,
                 const std::optional<std::string>& line);

// SCR_QUIT: logs the tally and ends the server; its exit code is 1 when any
// await has timed out, else 0.
void ScriptQuit(ScriptCommandLine& cmd);

} // namespace robotenv
