// The script commands that pace a script, move the bot and start other scripts.
#pragma once

#include "commands/script/command_line.h"

namespace robotenv {

// "/s MS": the script's thread sleeps MS milliseconds.
bool ScriptSleep(ScriptCommandLine& cmd);
// "/chann NAME": the bot is put into the channel.
bool ScriptChannel(ScriptCommandLine& cmd);
// "/r DELAY FILE" starts another script beside this one; "/ex DELAY FILE"
// starts it and ends this one.
bool ScriptRun(ScriptCommandLine& cmd);
bool ScriptExec(ScriptCommandLine& cmd);

} // namespace robotenv
