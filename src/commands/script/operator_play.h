// The script command that plays the operator's events.
#pragma once

#include "commands/script/command_line.h"

namespace robotenv {

// "/op LABEL TEXT": the operator event whose command-list label is LABEL
// (letter case ignored, a label with a blank matched whole) with TEXT as the
// edit line's text, as the operator gives it; "/op Multi-channel on" and
// "/op Multi-channel off" tick and untick the box.
bool ScriptOperatorEvent(ScriptCommandLine& cmd);

} // namespace robotenv
