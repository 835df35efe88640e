// "/net FAULT": the scenario gives the wire to the bot a fault of a network,
// from this line on, until another line changes it or the connection ends.
#pragma once

#include "commands/script/command_line.h"

namespace robotenv {

// Reads the fault (a bad one is a script error) and puts it into effect, on
// the bot's connection or, while none is there, on the next one. A reset
// ends the connection as "/drop" does, with a reset instead of a close;
// without a bot connected, it is a script error.
bool ScriptNet(ScriptCommandLine& cmd);

} // namespace robotenv
