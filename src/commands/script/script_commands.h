// The script commands: one row each, with the shortest beginning of the
// command word that names it and the function that carries it out.
#pragma once

#include "commands/script/command_line.h"

#include <array>
#include <string_view>

namespace robotenv {

struct ScriptCommand {
    // Lower case. A command word names the command when it begins with this.
    std::string_view keyword;
    // Whether the command may stand without anything after its word.
    bool standsAlone;
    // False when the script must stop at once after the line.
    bool (*run)(ScriptCommandLine& cmd);
};

// No keyword begins another, so at most one row matches a command word.
extern const std::array<ScriptCommand, 18> kScriptCommands;

// The row whose keyword begins `word` (letter case ignored), or none.
const ScriptCommand* LookUpScriptCommand(std::string_view word);

} // namespace robotenv
