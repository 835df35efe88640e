#pragma once

#include "platform/net.h"

namespace robotenv {

struct Context;
struct SocketBuf;

// Bytes the bot sends to edit its input.
inline constexpr char kSelectorByte = 3;
inline constexpr char kEchoToggle = 4;
inline constexpr char kErase = 8;
inline constexpr char kLineKill = 21;

// The login banner, sent in answer to the selector byte.
extern const char* const szLoginBanner;

// Takes what the bot's socket holds, edits and echoes it, checks the selector
// byte and hands every complete line to ParseIncomingData. 1 while the
// connection goes on, 0 when this call ended it or a line handler returned 0.
int ReceiveData(Context& ctx, Socket s, SocketBuf& buf, int& received);

} // namespace robotenv
