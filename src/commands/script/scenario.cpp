#include "commands/script/scenario.h"

#include "core/format.h"
#include "session/context.h"
#include "session/log.h"

#include <string>

namespace robotenv {

namespace {

// Fails what still waits (`why` says how, for a check), ends the scripts,
// logs the verdict and leaves the event loop with its status. `cutShort`
// names what came before the scenario's /quit; none for /quit itself. Only
// the first end counts.
int EndScenario(Context& ctx, CheckEnd how, std::string_view why, std::string_view cutShort) {
    ScenarioEnd& end = ctx.scenarioEnd;
    if (end.ended)
        return VerdictStatus(ctx);
    end.ended = true;
    ctx.checks.failWaiting(ctx, how, why);
    // Nothing the scripts would still do belongs to the scenario.
    if (ctx.scripts != nullptr)
        ctx.scripts->endAll();
    std::string suffix;
    if (!cutShort.empty()) {
        end.failure = std::string(cutShort) + " before its /quit";
        suffix = " -- cut short before its /quit";
    } else if (ctx.checks.count() == 0) {
        end.failure = "no check was made";
        suffix = " -- " + end.failure;
    }
    const std::string verdict =
        FormatN(kMaxLogLine, "Scenario finished: %d checks, %d passed, %d failed, %d script errors%s",
                ctx.checks.count(), ctx.checks.passed(), ctx.checks.failed(),
                ctx.scriptErrors.count(), suffix.c_str());
    Log(ctx, verdict);
    if (ScenarioObserver* observer = ctx.checks.observer())
        observer->verdict(verdict);
    const int status = VerdictStatus(ctx);
    if (ctx.eventLoop != nullptr)
        ctx.eventLoop->exit(status);
    return status;
}

} // namespace

bool ScriptQuit(ScriptCommandLine& cmd) {
    EndScenario(cmd.ctx, CheckEnd::Quit, {}, {});
    return false;
}

void EndAtDeadline(Context& ctx, int seconds) {
    if (ctx.scenarioEnd.ended)
        return;
    const std::string reached = FormatLine("Scenario deadline of %d s reached", seconds);
    Log(ctx, reached);
    EndScenario(ctx, CheckEnd::Deadline, {}, reached);
}

int EndBeforeQuit(Context& ctx, std::string_view cause) {
    if (ctx.scenarioEnd.ended)
        return VerdictStatus(ctx);
    if (!ScenarioRuns(ctx)) {
        if (ctx.eventLoop != nullptr)
            ctx.eventLoop->exit(0);
        return 0;
    }
    const std::string cutShort = "Scenario cut short by " + std::string(cause);
    Log(ctx, cutShort);
    return EndScenario(ctx, CheckEnd::ServerEnd, "cut short by " + std::string(cause), cutShort);
}

bool ScenarioRuns(const Context& ctx) {
    return ctx.scenarioEnd.asked || ctx.checks.count() > 0;
}

int VerdictStatus(const Context& ctx) {
    return ctx.checks.failed() == 0 && ctx.scriptErrors.count() == 0 &&
                   ctx.scenarioEnd.failure.empty()
               ? 0
               : 1;
}

} // namespace robotenv
