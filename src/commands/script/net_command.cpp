/*
 * Handles a network-fault line: the fault is parsed, a reset goes the hang-up way, and any other
 * fault is logged, handed to the link's fault holder when one exists, and followed by the wire
 * seed.
 */
#include "commands/script/net_command.h"

#include "commands/script/drop.h"
#include "commands/script/script_error.h"
#include "session/chat.h"
#include "session/link.h"
#include "session/log.h"
#include "session/wire_seed.h"

namespace robotenv {

bool ScriptNet(ScriptCommandLine& cmd) {
    ScriptScope& scope = cmd.scope;
    NetFault fault;
    std::string why;
    if (!ReadNetFault(cmd.args, fault, why)) {
        ReportScriptError(scope, cmd.scriptName, cmd.lineNumber, ScriptFault::Line,
                          "bad network fault \"%s\": %s", cmd.args, why.c_str());
        return true;
    }
    // A reset ends the connection, so it is never stored.
    if (fault.kind == NetFault::Kind::Reset)
        return ScriptHangUp(cmd, Hangup::Reset);
    LogF(scope.chat, "%s: network %s", cmd.scriptName, NetFaultText(fault).c_str());
    if (scope.link.faults != nullptr)
        scope.link.faults->take(fault);
    TellWireSeed(scope.chat, scope.link);
    return true;
}

} // namespace robotenv
