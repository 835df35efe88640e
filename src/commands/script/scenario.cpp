#include "commands/script/scenario.h"

#include "commands/script/script_error.h"
#include "core/format.h"
#include "session/context.h"
#include "session/log.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace robotenv {

namespace {

// Fails what still waits, logs the tally and ends the server with the
// verdict, or with 1 when `failed` says so whatever the tally.
void EndScenario(Context& ctx, CheckEnd how, bool failed) {
    ctx.checks.failWaiting(ctx, how);
    const int status = failed ? 1 : VerdictStatus(ctx);
    LogF(ctx, "Scenario finished: %d checks, %d passed, %d failed, %d script errors",
         ctx.checks.count(), ctx.checks.passed(), ctx.checks.failed(), ctx.scriptErrors.count());
    if (ctx.eventLoop != nullptr)
        ctx.eventLoop->exit(status);
}

bool AllDigits(std::string_view word) {
    return !word.empty() &&
           std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

bool ScriptAwait(ScriptCommandLine& cmd) {
    // TEXT is everything after the first space of the argument text, as a
    // script load line's file name; MS is a plain number before it, so that
    // "/await soon pong" is no wait of 0 ms.
    const char* space = std::strchr(cmd.args, ' ');
    if (space == nullptr || space[1] == '\0' ||
        !AllDigits(std::string_view(cmd.args, static_cast<std::size_t>(space - cmd.args)))) {
        ReportMalformed(cmd.ctx, cmd.scriptName, cmd.lineNumber, cmd.line);
        return true;
    }
    Context& ctx = cmd.ctx;
    const long ms = std::min<long>(ScanDecimal(cmd.args), INT_MAX);
    const std::uint64_t check = ctx.checks.begin(cmd.scriptName, cmd.lineNumber, space + 1);
    if (ctx.loginState != LoginState::LoggedIn) {
        ctx.checks.end(ctx, check, CheckEnd::BotGone);
        return true;
    }
    cmd.await = BotLineAwait{static_cast<int>(ms), space + 1, check};
    return true;
}

void ReportAwait(Context& ctx, const BotLineAwait& await, const std::optional<std::string>& line) {
    if (line)
        ctx.checks.end(ctx, await.check, CheckEnd::Got, *line);
    else
        ctx.checks.end(ctx, await.check, CheckEnd::TimedOut, {}, await.ms);
}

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
