// The life of the one bot connection and the listening socket.
#pragma once

#include "platform/net.h"
#include "protocol/wire.h"

namespace robotenv {

struct Context;

// Creates the listening socket on `port` and finds the local address; 0 after
// a failure, which has been shown.
int OpenListener(Context& ctx, int port = kPort);

// A readiness notification for socket `s` with event code `event`.
void OnSocketReady(Context& ctx, Socket s, int event);

// Prepares the console and the connection state for a newly accepted bot.
void OnBotConnected(Context& ctx);
// Logs and sends "Connection from [a.b.c.d]".
void GreetBot(Context& ctx);
// Ends the bot connection and tears the console down.
void DisconnectBot(Context& ctx);

} // namespace robotenv
