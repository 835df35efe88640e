// What a bot sent, as its scenario's transcript shows it, line by line.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace robotenv {

// The last `count` lines of the bytes the bot sent, oldest first, each
// without its line end and with the bytes the transcript escapes escaped:
// its login among them, its password as stars.
std::vector<std::string> LastBotLines(std::string_view transcript, std::size_t count);

} // namespace robotenv
