#include "commands/script/scenario.h"

#include "core/format.h"
#include "session/context.h"
#include "session/log.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace robotenv {

bool ScriptAwait(ScriptCommandLine& cmd) {
    // MS is read as a sleep's milliseconds are, and TEXT is everything after
    // the first space of the argument text, as a script load line's file name.
    const char* space = std::strchr(cmd.args, ' ');
    if (space == nullptr || space[1] == '\0') {
        LogMalformed(cmd.ctx, cmd.scriptName, cmd.line);
        return true;
    }
    // A negative wait looks only at the lines already there.
    const long ms = std::clamp<long>(ScanDecimal(cmd.args), 0, INT_MAX);
    cmd.await = BotLineAwait{static_cast<int>(ms), space + 1};
    return true;
}

void ReportAwait(Context& ctx, const char* scriptName, const BotLineAwait& await,
                 const std::optional<std::string>& line) {
    ++ctx.awaitsEnded;
    if (line) {
        LogF(ctx, "%s: awaited \"%s\" -- got \"%s\"", scriptName, await.text.c_str(),
             line->c_str());
        return;
    }
    ++ctx.awaitsTimedOut;
    LogF(ctx, "%s: awaited \"%s\" -- timed out after %d ms", scriptName, await.text.c_str(),
         await.ms);
}

bool ScriptQuit(ScriptCommandLine& cmd) {
    Context& ctx = cmd.ctx;
    LogF(ctx, "Scenario finished: %d awaited, %d timed out", ctx.awaitsEnded, ctx.awaitsTimedOut);
    if (ctx.eventLoop != nullptr)
        ctx.eventLoop->exit(ctx.awaitsTimedOut > 0 ? 1 : 0);
    return false;
}

} // namespace robotenv
