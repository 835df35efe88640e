// The life of the one bot connection and the listening socket.
#pragma once

#include "protocol/wire.h"

#include <string_view>

namespace robotenv {

struct Context;

// Creates the listening socket on `port`, finds the local address and
// watches for bots; 0 after a failure, which has been shown. On port 0 the
// system chooses the port, and the first line logged names it.
int OpenListener(Context& ctx, int port = kPort);

// Prepares the console and the connection state for a newly accepted bot.
void OnBotConnected(Context& ctx);
// Logs and sends "Connection from [a.b.c.d]".
void GreetBot(Context& ctx);
// Why a connection ended, as the log and the checks it ends say it.
inline constexpr const char* kBotDisconnected = "the bot disconnected";
inline constexpr const char* kNoSelectorByte = "the bot's first byte was not the selector byte";
inline constexpr const char* kLineTooLong = "the bot's line is longer than 511 bytes";
inline constexpr const char* kScenarioDropped = "the scenario dropped the connection";

// Ends the bot connection and tears the console down; the log says why, and so
// does every check that fails with it.
void DisconnectBot(Context& ctx, std::string_view reason);

} // namespace robotenv
