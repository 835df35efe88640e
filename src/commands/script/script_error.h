// The one place where a failure of a script's own line is reported: it is
// shown as before and counted against the scenario's verdict.
#pragma once

#include "session/script_errors.h"

#include <string>

namespace robotenv {

struct ScriptScope;

// Logs "SCRIPT: TEXT" and counts it; `line` is the script file's line.
void ReportScriptError(ScriptScope& scope, const char* scriptName, int line, ScriptFault fault,
                       const char* format, ...) __attribute__((format(printf, 5, 6)));

// A line that would send to the bot while none is connected:
// "FILE:LINE: "LINE" sent nothing: no bot is connected", counted.
void ReportSentNothing(ScriptScope& scope, const char* scriptName, int line, const char* text);

// A script that cannot be opened: `message` is shown in a box and counted.
void ReportUnopenedScript(ScriptScope& scope, const std::string& scriptName,
                          const std::string& message);

} // namespace robotenv
