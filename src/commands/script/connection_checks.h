// The script commands about the bot's connection itself: awaiting its login
// or its end, and cutting it off.
#pragma once

#include "commands/script/command_line.h"

namespace robotenv {

// "/awaitlogin MS": a bot logs in within MS. A bot logged in when the check
// begins passes it at once, but each login counts for one such check of a
// script only.
bool ScriptAwaitLogin(ScriptCommandLine& cmd);

// "/awaitclose MS": the bot's connection ends within MS. An end after the
// script began (by "/drop" too) that no earlier such check of the script
// counted passes it at once.
bool ScriptAwaitClose(ScriptCommandLine& cmd);

// "/drop": the server ends the bot's connection at once, as a network failure
// would; without a bot connected that is a script error.
bool ScriptDrop(ScriptCommandLine& cmd);

} // namespace robotenv
