#pragma once

#include <string_view>

namespace robotenv {

struct Context;

// Sends a text to the bot, followed by CR LF once the bot is logged in.
void Transmit(Context& ctx, std::string_view text);

} // namespace robotenv
