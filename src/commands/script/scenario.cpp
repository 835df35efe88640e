#include "commands/script/scenario.h"

#include "commands/script/script_scope.h"
#include "core/format.h"
#include "session/chat.h"
#include "session/log.h"
#include "session/services.h"
#include "session/verdict.h"

#include <string>

namespace robotenv {

namespace {

// Fails what still waits (`why` says how, for a check), ends the scripts,
// logs the verdict and tells the event loop with its status: the scenario
// ended by itself, or the server is to end (`leaving`). `cutShort` names
// what came before the scenario's /quit, logged first; none for /quit
// itself. `endedBy` says what ended it, for the run's record. Only the first
// end counts.
int EndScenario(Verdict& verdict, Chat& chat, const Services& services, CheckEnd how,
                std::string_view why, std::string_view cutShort, std::string_view endedBy,
                bool leaving) {
    ScenarioEnd& end = verdict.end;
    if (end.ended)
        return VerdictStatus(verdict);
    end.ended = true;
    // Logged once the end has begun, so that a reader falling behind loses
    // none of it.
    if (!cutShort.empty())
        Log(chat, cutShort);
    verdict.checks.failWaiting(chat, how, why);
    // Nothing the scripts would still do belongs to the scenario.
    if (services.scripts != nullptr)
        services.scripts->endAll();
    std::string suffix;
    if (!cutShort.empty()) {
        end.failure = std::string(cutShort) + " before its /quit";
        suffix = " -- cut short before its /quit";
    } else if (verdict.checks.stream().logins() == 0) {
        // Its checks tested no bot, whatever they said.
        end.failure = "no bot logged in during the scenario";
        suffix = " -- " + end.failure;
    } else if (verdict.checks.count() == 0) {
        end.failure = "no check was made";
        suffix = " -- " + end.failure;
    }
    const std::string line = FormatN(
        kMaxLogLine, "Scenario finished: %d checks, %d passed, %d failed, %d script errors%s",
        verdict.checks.count(), verdict.checks.passed(), verdict.checks.failed(),
        verdict.scriptErrors.count(), suffix.c_str());
    Log(chat, line);
    verdict.observers.verdict({{verdict.checks.count(), verdict.checks.passed(),
                                verdict.checks.failed(), verdict.scriptErrors.count(),
                                std::string(endedBy), end.failure},
                               line});
    const int status = VerdictStatus(verdict);
    if (services.eventLoop != nullptr) {
        if (leaving)
            services.eventLoop->exit(status);
        else
            services.eventLoop->scenarioEnded(status);
    }
    return status;
}

} // namespace

bool ScriptQuit(ScriptCommandLine& cmd) {
    EndScenario(cmd.scope.verdict, cmd.scope.chat, cmd.scope.services, CheckEnd::Quit, {}, {}, "/quit",
                false);
    return false;
}

void EndAtDeadline(Verdict& verdict, Chat& chat, const Services& services, int seconds) {
    if (verdict.end.ended)
        return;
    const std::string reached = FormatLine("Scenario deadline of %d s reached", seconds);
    EndScenario(verdict, chat, services, CheckEnd::Deadline, {}, reached,
                FormatLine("the deadline of %d s", seconds), false);
}

int EndBeforeQuit(Verdict& verdict, Chat& chat, const Services& services, std::string_view cause) {
    // A scenario that has ended is not cut short: a window kept open for its
    // verdict ends with the verdict's status.
    if (verdict.end.ended || !ScenarioRuns(verdict)) {
        const int status = verdict.end.ended ? VerdictStatus(verdict) : 0;
        if (services.eventLoop != nullptr)
            services.eventLoop->exit(status);
        return status;
    }
    const std::string cutShort = "Scenario cut short by " + std::string(cause);
    return EndScenario(verdict, chat, services, CheckEnd::ServerEnd,
                       "cut short by " + std::string(cause), cutShort, cause, true);
}

int VerdictStatus(const Verdict& verdict) {
    return verdict.checks.failed() == 0 && verdict.scriptErrors.count() == 0 &&
                   verdict.end.failure.empty()
               ? 0
               : 1;
}

} // namespace robotenv
