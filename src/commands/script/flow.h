// The script commands that pace a script, move the bot and start other scripts.
#pragma once

#include "commands/script/command_line.h"

#include <string>

namespace robotenv {

class Chat;
struct Link;
class ScriptStarter;
class StatusLine;

// "/s MS": the script's thread sleeps MS milliseconds.
bool ScriptSleep(ScriptCommandLine& cmd);
// "/chann NAME": the bot is put into the channel.
bool ScriptChannel(ScriptCommandLine& cmd);
// "/r DELAY FILE" starts another script beside this one; "/ex DELAY FILE"
// starts it and ends this one.
bool ScriptRun(ScriptCommandLine& cmd);
bool ScriptExec(ScriptCommandLine& cmd);

// The name under which the log tells of the scripts the operator starts.
inline constexpr const char* kOperatorStarter = "operator";

// The window's "Run script": starts the script at once, as "/r 0 FILE" does,
// while a bot is logged in; the status line says what came of it.
void RunScriptForOperator(Chat& chat, const Link& link, StatusLine& status, ScriptStarter* scripts,
                          const std::string& fileName);

} // namespace robotenv
