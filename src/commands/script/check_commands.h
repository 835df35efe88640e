// The script commands that begin a check of the bot, one for every row of the
// check kinds: "/COMMAND MS TEXT" or "/COMMAND MS".
#pragma once

#include "commands/script/command_line.h"

namespace robotenv {

// Begins the check its command word names and leaves it in the line's pause
// for the script to wait on. MS is a plain number; a line without it, or
// without the text its kind takes, is malformed, a text that cannot be read
// (a pattern that does not compile) a script error. A check of the bot's
// lines begun with no bot logged in fails at once. A lasting check takes its
// text alone and does not hold its script up; "off" for its text ends it.
bool ScriptBeginCheck(ScriptCommandLine& cmd);

} // namespace robotenv
