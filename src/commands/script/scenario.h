// The commands that make a script a test of the bot: awaiting its answers and
// ending the server with a verdict.
#pragma once

#include "commands/script/command_line.h"
#include "commands/script/interpreter.h"

#include <optional>
#include <string>

namespace robotenv {

// "/a MS TEXT": leaves the await in the line for the script's thread; a line
// without both logs the malformed-command line.
bool ScriptAwait(ScriptCommandLine& cmd);

// Logs how an await ended (the bot's line, or none when the time ran out) and
// counts it for the verdict.
void ReportAwait(Context& ctx, const char* scriptName, const BotLineAwait& await,
                 const std::optional<std::string>& line);

// "/q": logs the tally and ends the server; its exit code is 1 when any await
// has timed out, else 0. The script runs nothing more.
bool ScriptQuit(ScriptCommandLine& cmd);

} // namespace robotenv
