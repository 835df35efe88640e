#include "commands/script/drop.h"

#include "commands/script/script_error.h"
#include "session/connection.h"
#include "session/context.h"
#include "session/log.h"

namespace robotenv {

bool ScriptDrop(ScriptCommandLine& cmd) {
    Context& ctx = cmd.ctx;
    if (ctx.botSocket == INVALID_SOCKET) {
        ReportScriptError(ctx, cmd.scriptName, cmd.lineNumber, ScriptFault::State,
                          "no bot connected to drop");
        return true;
    }
    LogF(ctx, "%s: dropped the bot's connection", cmd.scriptName);
    DisconnectBot(ctx, kScenarioDropped);
    return true;
}

} // namespace robotenv
