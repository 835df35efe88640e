#pragma once

#include <string_view>

namespace robotenv {

class Chat;
struct Link;

// Answers the slash command of a logged-in bot's line, if it holds one.
void AnswerBotLine(Chat& chat, Link& link, std::string_view line);

} // namespace robotenv
