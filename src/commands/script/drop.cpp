#include "commands/script/drop.h"

#include "commands/script/script_error.h"
#include "session/bot_session.h"
#include "session/chat.h"
#include "session/link.h"
#include "session/log.h"

namespace robotenv {

bool ScriptDrop(ScriptCommandLine& cmd) {
    ScriptScope& scope = cmd.scope;
    if (!scope.link.connected()) {
        ReportScriptError(scope, cmd.scriptName, cmd.lineNumber, ScriptFault::State,
                          "no bot connected to drop");
        return true;
    }
    LogF(scope.chat, "%s: dropped the bot's connection", cmd.scriptName);
    scope.session.disconnect(kScenarioDropped);
    return true;
}

} // namespace robotenv
