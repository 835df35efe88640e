/*
 * Ends the bot's connection for a script line, by a close or a reset as asked; with no bot
 * connected it reports a state error instead, and otherwise logs the hang-up before disconnecting.
 */
#include "commands/script/drop.h"

#include "commands/script/script_error.h"
#include "session/chat.h"
#include "session/link.h"
#include "session/log.h"

namespace robotenv {

bool ScriptHangUp(ScriptCommandLine& cmd, Hangup how) {
    // Only Reset is told apart: any other Hangup value is logged and reported as a drop.
    const bool reset = how == Hangup::Reset;
    ScriptScope& scope = cmd.scope;
    if (!scope.link.connected()) {
        ReportScriptError(scope, cmd.scriptName, cmd.lineNumber, ScriptFault::State,
                          "no bot connected to %s", reset ? "reset" : "drop");
        return true;
    }
    LogF(scope.chat, "%s: %s the bot's connection", cmd.scriptName, reset ? "reset" : "dropped");
    scope.session.disconnect(reset ? kScenarioReset : kScenarioDropped, how);
    return true;
}

bool ScriptDrop(ScriptCommandLine& cmd) {
    return ScriptHangUp(cmd, Hangup::Close);
}

} // namespace robotenv
