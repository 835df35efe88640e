#pragma once

namespace robotenv {

struct Context;

// Handles one line of a logged-in bot: logs it as the bot's talk and answers
// its slash command.
int AnswerBotLine(Context& ctx, char* line);

} // namespace robotenv
