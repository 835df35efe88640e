// Where the password lies among the lines a chunk completes.
#pragma once

#include "protocol/login_state.h"

namespace robotenv {

// Which of the lines that a chunk coming in `state` completes the session
// takes as the password, counted from 0; -1 for none: a logged-in bot's lines
// are chat. The selector's chunk is read as the name's once the selector byte
// that begins it is taken.
int PasswordLine(LoginState state);

} // namespace robotenv
