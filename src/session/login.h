#pragma once

#include "protocol/login_state.h"

namespace robotenv {

struct Context;

// The login state machine: takes one complete line of the bot (a writable,
// terminated text without its line end) as name, password or chat input.
int HandleBotLine(Context& ctx, char* line);

// Which of the lines that a chunk coming in `state` completes HandleBotLine
// takes as the password, counted from 0; -1 for none: the selector's chunk is
// never read as lines, and a logged-in bot's lines are chat.
int PasswordLine(LoginState state);

} // namespace robotenv
