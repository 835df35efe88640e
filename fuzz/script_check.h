// One assembled script line through the interpreter, with the checks that
// hold for every line whatever it says.
#pragma once

#include <string>

namespace robotenv::test {
struct World;
struct FakeBot;
} // namespace robotenv::test

namespace robotenv::fuzz {

// Executes `line` as a line of the script `scriptName` and checks what it did:
// a raw line is sent and logged as written; a command line sends at most one
// line of the kind scripts make; anything else does nothing; only a started
// "ex" or a "quit" stops the script, only a sleep waits, only a check command
// awaits, and those only by their whole words; a line that adds a check or a
// script error is a check command or a command; a pattern's match takes time
// linear in the line; only a "drop" ends the bot's connection; the roster, the
// user list and the count agree; a check whose line lost a "$" that named
// no variable (`strayDollar`) is not begun but is a script error; a line that
// looks like a command but is none is warned of. Returns the interpreter's
// result.
int ExecuteChecked(test::World& world, test::FakeBot& bot, const std::string& scriptName,
                   std::string line, bool strayDollar = false);

} // namespace robotenv::fuzz
