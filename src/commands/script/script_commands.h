// The script commands: one row each, with the word that names it and the
// function that carries it out. The checks' commands come from the rows of
// the check kinds.
#pragma once

#include "commands/script/command_line.h"

#include <span>
#include <string_view>

namespace robotenv {

struct ScriptCommand {
    // Lower case. A command word names the command when it begins with this,
    // or, for a whole-word command, when it is exactly this.
    std::string_view keyword;
    // Commands added after the first ones are named by their whole word only:
    // a misspelt word must not be taken for one of them. The first ones keep
    // their abbreviations, on which script files rely.
    bool wholeWord = true;
    // Whether the command may stand without anything after its word.
    bool standsAlone = false;
    // False when the script must stop at once after the line.
    bool (*run)(ScriptCommandLine& cmd) = nullptr;
    // It sends to the bot: with none connected it is not run, and is a
    // script error.
    bool sendsToBot = false;
};

// Every command, by keyword. No abbreviated keyword begins another, so at
// most one of their rows matches a command word.
std::span<const ScriptCommand> ScriptCommands();

// The row that `text`, a command line after its "/", names (letter case
// ignored), or none. The command word ends at the first space; a whole-word
// command is matched before the abbreviations.
const ScriptCommand* LookUpScriptCommand(std::string_view text);

} // namespace robotenv
