#pragma once

#include "platform/net.h"
#include "protocol/wire.h"

namespace robotenv {

struct Context;
struct ReceiveBuffer;

// Takes what the bot's socket holds, edits and echoes it, checks the selector
// byte and hands every complete line to HandleBotLine. 1 while the
// connection goes on, 0 when this call ended it or a line handler returned 0.
int ReceiveFromBot(Context& ctx, Socket s, ReceiveBuffer& buf, int& received);

} // namespace robotenv
