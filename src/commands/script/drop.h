// "/drop": the scenario ends the bot's connection, as a service that drops a
// client would.
#pragma once

#include "commands/script/command_line.h"

namespace robotenv {

// Closes the bot's connection and logs it; with no bot connected, a script
// error.
bool ScriptDrop(ScriptCommandLine& cmd);

} // namespace robotenv
