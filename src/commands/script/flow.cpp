#include "commands/script/flow.h"

#include "commands/script/script_error.h"
#include "core/format.h"
#include "session/context.h"
#include "session/log.h"
#include "session/roster.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>
#include <string>

namespace robotenv {

namespace {

// A delay in seconds, a space and a file name. False when the new script
// started and this one is to end.
bool LoadScript(ScriptCommandLine& cmd, bool ending) {
    Context& ctx = cmd.ctx;
    const long delay = ScanDecimal(cmd.args);
    const char* space = std::strchr(cmd.args, ' ');
    if (space == nullptr) {
        ReportScriptError(ctx, cmd.scriptName, cmd.lineNumber, ScriptFault::Line,
                          "incomplete script load line \"%s\"", cmd.line);
        return true;
    }
    std::string fileName;
    try {
        fileName = space + 1;
    } catch (const std::bad_alloc&) {
        ReportScriptError(ctx, cmd.scriptName, cmd.lineNumber, ScriptFault::State,
                          "unable to store script filename for next script -- cancelling new "
                          "script");
        return true;
    }
    if (ending)
        LogF(ctx, "%s: loading script %s and terminating", cmd.scriptName, fileName.c_str());
    else
        LogF(ctx, "%s: loading script %s", cmd.scriptName, fileName.c_str());
    const int seconds = static_cast<int>(std::clamp<long>(delay, INT_MIN, INT_MAX));
    if (ctx.scripts == nullptr || !ctx.scripts->start(fileName, seconds)) {
        // The current script goes on, after an "ex" line too.
        ReportScriptError(ctx, cmd.scriptName, cmd.lineNumber, ScriptFault::State,
                          "unable to start new script thread for \"%.256s\"", fileName.c_str());
        return true;
    }
    return !ending;
}

} // namespace

bool ScriptSleep(ScriptCommandLine& cmd) {
    // A negative sleep means no wait at all.
    cmd.sleepMs = std::max(0L, ScanDecimal(cmd.args));
    return true;
}

bool ScriptChannel(ScriptCommandLine& cmd) {
    Channel(cmd.ctx, cmd.args);
    return true;
}

bool ScriptRun(ScriptCommandLine& cmd) {
    return LoadScript(cmd, false);
}

bool ScriptExec(ScriptCommandLine& cmd) {
    return LoadScript(cmd, true);
}

} // namespace robotenv
