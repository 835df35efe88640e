#include "commands/script/connection_checks.h"

#include "commands/script/scenario.h"
#include "commands/script/script_error.h"
#include "session/connection.h"
#include "session/context.h"
#include "session/log.h"

namespace robotenv {

namespace {

// The bot's leaving fails neither check (Checks::failWaiting spares them): a
// login may still come on a new connection, and the close is what the other
// waits for. With no bot connected they wait all the same, for the time they
// were given: a bot that never comes fails them by their time.
bool BeginConnectionCheck(ScriptCommandLine& cmd, CheckKind kind) {
    int ms = 0;
    if (!ScriptAwaitTime(cmd, ms))
        return true;
    const std::uint64_t check = cmd.ctx.checks.begin(cmd.scriptName, cmd.lineNumber, {}, kind);
    cmd.await = BotLineAwait{ms, {}, check, kind, {}, 0};
    return true;
}

} // namespace

bool ScriptAwaitLogin(ScriptCommandLine& cmd) {
    return BeginConnectionCheck(cmd, CheckKind::Login);
}

bool ScriptAwaitClose(ScriptCommandLine& cmd) {
    return BeginConnectionCheck(cmd, CheckKind::Close);
}

bool ScriptDrop(ScriptCommandLine& cmd) {
    Context& ctx = cmd.ctx;
    if (ctx.botSocket == INVALID_SOCKET) {
        ReportScriptError(ctx, cmd.scriptName, cmd.lineNumber, ScriptFault::State,
                          "no bot connected to drop");
        return true;
    }
    LogF(ctx, "%s: dropped the bot's connection", cmd.scriptName);
    DisconnectBot(ctx);
    return true;
}

} // namespace robotenv
