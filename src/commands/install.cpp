/*
 * Hooks the bot's line answerer and the command-list logging into the session's command services.
 */
#include "commands/install.h"

#include "commands/bot/bot_commands.h"
#include "commands/operator/console.h"
#include "session/services.h"

namespace robotenv {

void InstallCommands(Services& services) {
    services.commands.answerBotLine = AnswerBotLine;
    services.commands.consoleOpened = LogCommandList;
}

} // namespace robotenv
