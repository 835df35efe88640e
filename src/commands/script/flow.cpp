#include "commands/script/flow.h"

#include "commands/script/script_error.h"
#include "core/format.h"
#include "session/chat.h"
#include "session/link.h"
#include "session/log.h"
#include "session/roster.h"
#include "session/services.h"
#include "session/status_line.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>
#include <string>

namespace robotenv {

namespace {

// Starts a script and says so in the log, in the name of whoever asked.
// False when its thread could not be started.
bool StartLogged(Chat& chat, ScriptStarter* scripts, const char* starter,
                 const std::string& fileName, int seconds, bool ending) {
    if (ending)
        LogF(chat, "%s: loading script %s and terminating", starter, fileName.c_str());
    else
        LogF(chat, "%s: loading script %s", starter, fileName.c_str());
    return scripts != nullptr && scripts->start(fileName, seconds);
}

// A delay in seconds, a space and a file name. False when the new script
// started and this one is to end.
bool LoadScript(ScriptCommandLine& cmd, bool ending) {
    ScriptScope& scope = cmd.scope;
    const long delay = ScanDecimal(cmd.args);
    const char* space = std::strchr(cmd.args, ' ');
    if (space == nullptr) {
        ReportScriptError(scope, cmd.scriptName, cmd.lineNumber, ScriptFault::Line,
                          "incomplete script load line \"%s\"", cmd.line);
        return true;
    }
    std::string fileName;
    try {
        fileName = space + 1;
    } catch (const std::bad_alloc&) {
        ReportScriptError(scope, cmd.scriptName, cmd.lineNumber, ScriptFault::State,
                          "unable to store script filename for next script -- cancelling new "
                          "script");
        return true;
    }
    const int seconds = static_cast<int>(std::clamp<long>(delay, INT_MIN, INT_MAX));
    if (ScriptStarter* scripts = scope.services.scripts;
        scripts != nullptr && scripts->running() >= kMostScripts) {
        ReportScriptError(scope, cmd.scriptName, cmd.lineNumber, ScriptFault::State,
                          "script %.256s not started: %d scripts run already, the most at once",
                          fileName.c_str(), kMostScripts);
        return true;
    }
    if (StartLogged(scope.chat, scope.services.scripts, cmd.scriptName, fileName, seconds, ending))
        return !ending;
    // A script that cannot start is a script error, which counts against the
    // verdict; the current script goes on, after an "ex" line too.
    ReportScriptError(scope, cmd.scriptName, cmd.lineNumber, ScriptFault::State,
                      "unable to start new script thread for \"%.256s\"", fileName.c_str());
    return true;
}

} // namespace

bool ScriptSleep(ScriptCommandLine& cmd) {
    // A negative sleep means no wait at all.
    cmd.pause.sleepMs = std::max(0L, ScanDecimal(cmd.args));
    return true;
}

bool ScriptChannel(ScriptCommandLine& cmd) {
    Channel(cmd.scope.chat, cmd.scope.link, cmd.args);
    return true;
}

bool ScriptRun(ScriptCommandLine& cmd) {
    return LoadScript(cmd, false);
}

bool ScriptExec(ScriptCommandLine& cmd) {
    return LoadScript(cmd, true);
}

void RunScriptForOperator(Chat& chat, const Link& link, StatusLine& status, ScriptStarter* scripts,
                          const std::string& fileName) {
    std::string said;
    if (!link.loggedIn()) {
        said = "A bot must be logged in to run a script";
    } else if (StartLogged(chat, scripts, kOperatorStarter, fileName, 0, false)) {
        said = "Started script " + fileName;
    } else {
        // The operator's own start counts against no verdict.
        LogF(chat, "%s: unable to start new script thread for \"%.256s\"", kOperatorStarter,
             fileName.c_str());
        said = "Unable to start script " + fileName;
    }
    status.say(said);
}

} // namespace robotenv
