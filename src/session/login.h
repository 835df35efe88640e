#pragma once

namespace robotenv {

struct Context;

// The login state machine: takes one complete line of the bot (a writable,
// terminated text without its line end) as name, password or chat input.
int HandleBotLine(Context& ctx, char* line);

} // namespace robotenv
