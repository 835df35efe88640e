#include "commands/script/scenario.h"

#include "session/context.h"
#include "session/log.h"

namespace robotenv {

namespace {

// Fails what still waits, logs the tally and ends the server with the
// verdict, or with 1 when `failed` says so whatever the tally. The scripts end
// at once: nothing they would still do belongs to the scenario.
void EndScenario(Context& ctx, CheckEnd how, bool failed) {
    ctx.checks.failWaiting(ctx, how);
    if (ctx.scripts != nullptr)
        ctx.scripts->endAll();
    const int status = failed ? 1 : VerdictStatus(ctx);
    LogF(ctx, "Scenario finished: %d checks, %d passed, %d failed, %d script errors",
         ctx.checks.count(), ctx.checks.passed(), ctx.checks.failed(), ctx.scriptErrors.count());
    if (ctx.eventLoop != nullptr)
        ctx.eventLoop->exit(status);
}

} // namespace

bool ScriptQuit(ScriptCommandLine& cmd) {
    EndScenario(cmd.ctx, CheckEnd::Quit, false);
    return false;
}

void EndAtDeadline(Context& ctx, int seconds) {
    LogF(ctx, "Scenario deadline of %d s reached", seconds);
    EndScenario(ctx, CheckEnd::Deadline, true);
}

int VerdictStatus(const Context& ctx) {
    return ctx.checks.failed() == 0 && ctx.scriptErrors.count() == 0 ? 0 : 1;
}

} // namespace robotenv
