// What a running script reads: its file, whole, and its variables' values.
#pragma once

#include "commands/script/line_assembly.h"

#include <cstddef>
#include <string>

namespace robotenv {

class Chat;

// A script file is read whole; a larger one than this does not run at all:
// running the start of a file would report lost lines as success.
inline constexpr std::size_t kMaxScriptFile = 1024 * 1024;

// Reads a script file whole into `text`. False when it cannot be opened or is
// too large: `message` then says so, as the box shows it. A relative name is
// taken in `directory` when one is given, as a server started there takes it.
bool ReadScript(const std::string& scriptName, std::string& text, std::string& message,
                const std::string& directory = {});

// The current value of a script variable.
std::string VariableValue(const Chat& chat, ScriptVariable variable);

} // namespace robotenv
