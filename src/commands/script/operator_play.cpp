/*
 * Plays an operator event from a script line, parsed as the operator's own input is. Multi-channel
 * switches change the chat, and events are sent over the link. Every problem, whether an unknown
 * event, a missing bot or an event that could not be played, is reported as a script error, and
 * the script always continues.
 */
#include "commands/script/operator_play.h"

#include "commands/operator/console.h"
#include "commands/operator/events.h"
#include "commands/operator/operator_input.h"
#include "commands/script/script_error.h"
#include "session/chat.h"
#include "session/link.h"

namespace robotenv {

namespace {

void ReportDropped(ScriptCommandLine& cmd, const OperatorEvent& event) {
    // The lengths bound label and fields through %.*s, so neither needs a terminating zero byte.
    ReportScriptError(cmd.scope, cmd.scriptName, cmd.lineNumber, ScriptFault::Line,
                      "%.*s needs %.*s: nothing was sent", static_cast<int>(event.label.size()),
                      event.label.data(), static_cast<int>(event.fields.size()),
                      event.fields.data());
}

// The operator can give no event while no bot is connected; nor can a script.
void ReportNoBot(ScriptCommandLine& cmd) {
    ReportScriptError(cmd.scope, cmd.scriptName, cmd.lineNumber, ScriptFault::State,
                      "no bot is connected: \"%.200s\" is dropped", cmd.line);
}

} // namespace

bool ScriptOperatorEvent(ScriptCommandLine& cmd) {
    ScriptScope& scope = cmd.scope;
    const OperatorLine parsed = ParseOperatorLine(cmd.args);
    const bool botConnected = scope.link.connected();
    switch (parsed.kind) {
    case OperatorLine::Unknown:
        ReportScriptError(scope, cmd.scriptName, cmd.lineNumber, ScriptFault::Line,
                          "no operator event \"%.200s\"", cmd.args);
        break;
    case OperatorLine::MultiChannelOn:
    case OperatorLine::MultiChannelOff:
        if (!botConnected)
            ReportNoBot(cmd);
        else
            scope.chat.setMultiChannel(parsed.kind == OperatorLine::MultiChannelOn);
        break;
    case OperatorLine::Event:
        // Without a bot a dropped event is still told apart, so that a check
        // of the file finds it.
        if (!botConnected && !TakesText(*parsed.event, parsed.text))
            ReportDropped(cmd, *parsed.event);
        else if (!botConnected)
            ReportNoBot(cmd);
        else if (!PlayOperatorEvent(scope.chat, scope.link, *parsed.event, parsed.text))
            ReportDropped(cmd, *parsed.event);
        break;
    }
    // No operator line stops the script.
    return true;
}

} // namespace robotenv
