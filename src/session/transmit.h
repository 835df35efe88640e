#pragma once

#include <string_view>

namespace robotenv {

struct Link;

// Sends a text to the bot, followed by CR LF once the bot is logged in.
void Transmit(Link& link, std::string_view text);

} // namespace robotenv
