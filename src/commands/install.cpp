#include "commands/install.h"

#include "commands/bot/bot_commands.h"
#include "commands/operator/console.h"
#include "session/context.h"

namespace robotenv {

void InstallCommands(Context& ctx) {
    ctx.commands.botLine = AnswerBotLine;
    ctx.commands.consoleOpened = LogCommandList;
}

} // namespace robotenv
