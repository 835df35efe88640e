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
#include <optional>
#include <string>

namespace robotenv {

namespace {

// Starts a script and says so in the log, in the name of whoever asked: a
// script (from the line `scriptLine` of its file), or the operator (none).
// False when its thread could not be started: for a script that is a script
// error, which counts against the verdict; for the operator it is not.
bool StartLogged(Context& ctx, const char* starter, const std::string& fileName, int seconds,
                 bool ending, std::optional<int> scriptLine) {
    if (ending)
        LogF(ctx, "%s: loading script %s and terminating", starter, fileName.c_str());
    else
        LogF(ctx, "%s: loading script %s", starter, fileName.c_str());
    if (ctx.scripts != nullptr && ctx.scripts->start(fileName, seconds))
        return true;
    if (scriptLine)
        ReportScriptError(ctx, starter, *scriptLine, ScriptFault::State,
                          "unable to start new script thread for \"%.256s\"", fileName.c_str());
    else
        LogF(ctx, "%s: unable to start new script thread for \"%.256s\"", starter,
             fileName.c_str());
    return false;
}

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
    const int seconds = static_cast<int>(std::clamp<long>(delay, INT_MIN, INT_MAX));
    // The current script goes on, after an "ex" line too, when the new one
    // cannot start.
    return !(StartLogged(ctx, cmd.scriptName, fileName, seconds, ending, cmd.lineNumber) &&
             ending);
}

} // namespace

bool ScriptSleep(ScriptCommandLine& cmd) {
    // A negative sleep means no wait at all.
    cmd.pause.sleepMs = std::max(0L, ScanDecimal(cmd.args));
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

void RunScriptForOperator(Context& ctx, const std::string& fileName) {
    std::string said;
    if (ctx.botSocket == INVALID_SOCKET || ctx.loginState != LoginState::LoggedIn)
        said = "A bot must be logged in to run a script";
    else if (StartLogged(ctx, kOperatorStarter, fileName, 0, false, std::nullopt))
        said = "Started script " + fileName;
    else
        said = "Unable to start script " + fileName;
    ctx.status.say(said);
}

} // namespace robotenv
