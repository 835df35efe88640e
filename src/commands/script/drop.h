// "/drop": the scenario ends the bot's connection, as a service that drops a
// client would.
#pragma once

#include "commands/script/command_line.h"
#include "session/bot_session.h"

namespace robotenv {

// Closes the bot's connection and logs it; with no bot connected, a script
// error.
bool ScriptDrop(ScriptCommandLine& cmd);

// Ends the bot's connection as `how` says, a close for "/drop" or a reset
// for "/net reset", and logs it; with no bot connected, a script error.
bool ScriptHangUp(ScriptCommandLine& cmd, Hangup how);

} // namespace robotenv
