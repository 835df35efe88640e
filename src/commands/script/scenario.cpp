#include "commands/script/scenario.h"

#include "commands/script/script_error.h"
#include "core/format.h"
#include "session/context.h"
#include "session/log.h"

#include <re2/re2.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>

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

// "MS TEXT", as the checks of the bot's lines take it. TEXT is everything
// after the first space of the argument text, as a script load line's file
// name; MS is a plain number before it, so that "/await soon pong" is no wait
// of 0 ms. None, and the line reported malformed, when either is missing.
const char* TimeAndText(ScriptCommandLine& cmd, int& ms) {
    const char* space = std::strchr(cmd.args, ' ');
    if (space == nullptr || space[1] == '\0' ||
        !AllDigits(std::string_view(cmd.args, static_cast<std::size_t>(space - cmd.args)))) {
        ReportMalformed(cmd.ctx, cmd.scriptName, cmd.lineNumber, cmd.line);
        return nullptr;
    }
    ms = static_cast<int>(std::min<long>(ScanDecimal(cmd.args), INT_MAX));
    return space + 1;
}

// Begins a check of the bot's lines and leaves its await in the line for the
// script's thread; with no bot logged in it fails at once.
void BeginLineCheck(ScriptCommandLine& cmd, CheckKind kind, int ms, const char* text,
                    std::shared_ptr<const RE2> pattern = {}) {
    Context& ctx = cmd.ctx;
    const std::uint64_t check = ctx.checks.begin(cmd.scriptName, cmd.lineNumber, text, kind);
    if (ctx.loginState != LoginState::LoggedIn) {
        ctx.checks.end(ctx, check, CheckEnd::BotGone);
        return;
    }
    const std::uint64_t from = ctx.botLines != nullptr ? ctx.botLines->nextLineNumber() : 0;
    cmd.await = BotLineAwait{ms, text, check, kind, std::move(pattern), from};
}

// The checks whose text is compared as it stands: all but the pattern.
template <CheckKind kind> bool ScriptLineCheck(ScriptCommandLine& cmd) {
    int ms = 0;
    if (const char* text = TimeAndText(cmd, ms))
        BeginLineCheck(cmd, kind, ms, text);
    return true;
}

} // namespace

bool ScriptAwait(ScriptCommandLine& cmd) {
    return ScriptLineCheck<CheckKind::Contains>(cmd);
}

bool ScriptAwaitLine(ScriptCommandLine& cmd) {
    return ScriptLineCheck<CheckKind::Whole>(cmd);
}

bool ScriptRefute(ScriptCommandLine& cmd) {
    return ScriptLineCheck<CheckKind::Silence>(cmd);
}

bool ScriptAwaitPattern(ScriptCommandLine& cmd) {
    int ms = 0;
    const char* text = TimeAndText(cmd, ms);
    if (text == nullptr)
        return true;
    RE2::Options options;
    options.set_log_errors(false);
    auto pattern = std::make_shared<const RE2>(text, options);
    if (!pattern->ok()) {
        ReportScriptError(cmd.ctx, cmd.scriptName, cmd.lineNumber, ScriptFault::Line,
                          "bad pattern \"%s\": %s", text, pattern->error().c_str());
        return true;
    }
    BeginLineCheck(cmd, CheckKind::Pattern, ms, text, std::move(pattern));
    return true;
}

bool ScriptAwaitTime(ScriptCommandLine& cmd, int& ms) {
    if (!AllDigits(cmd.args)) {
        ReportMalformed(cmd.ctx, cmd.scriptName, cmd.lineNumber, cmd.line);
        return false;
    }
    ms = static_cast<int>(std::min<long>(ScanDecimal(cmd.args), INT_MAX));
    return true;
}

void ReportAwait(Context& ctx, const BotLineAwait& await, const std::optional<std::string>& line) {
    if (!line)
        ctx.checks.end(ctx, await.check, CheckEnd::TimedOut, {}, await.ms);
    else if (await.kind == CheckKind::Login)
        ctx.checks.end(ctx, await.check, CheckEnd::Got, ctx.botName);
    else
        ctx.checks.end(ctx, await.check, CheckEnd::Got, *line);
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
