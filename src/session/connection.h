// The life of the one bot connection and the listening socket.
#pragma once

#include "protocol/wire.h"

namespace robotenv {

struct Context;

// Creates the listening socket on `port`, finds the local address and
// watches for bots; 0 after a failure, which has been shown.
int OpenListener(Context& ctx, int port = kPort);

// Prepares the console and the connection state for a newly accepted bot.
void OnBotConnected(Context& ctx);
// Logs and sends "Connection from [a.b.c.d]".
void GreetBot(Context& ctx);
// Ends the bot connection and tears the console down.
void DisconnectBot(Context& ctx);

} // namespace robotenv
