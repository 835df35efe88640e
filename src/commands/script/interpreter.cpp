/*
 * Executes one assembled script line: a line starting with a digit goes to the bot as raw
 * protocol, a line not starting with a slash only draws a warning when it looks like a missed
 * command, and a slash line runs its command from the table with a fresh scratch buffer. Each
 * refusal is reported and returns 1, so the script goes on; only a command's false gives 0.
 */
#include "commands/script/interpreter.h"

#include "commands/script/command_line.h"
#include "commands/script/script_commands.h"
#include "commands/script/script_error.h"
#include "commands/script/unrun_line.h"
#include "session/chat.h"
#include "session/link.h"
#include "session/log.h"
#include "session/transmit.h"
#include "session/verdict.h"

#include <cstring>
#include <memory>
#include <new>

namespace robotenv {

int ExecuteScriptLine(ScriptScope& scope, const char* scriptName, int lineNumber, char* line,
                      ScriptLinePause& pause, std::uint64_t place, bool strayDollar) {
    // Clears the previous line's pause, so a command that asks for none leaves both fields 0.
    pause = {};
    // Set before anything can fail, so the verdict's end names the last line reached.
    scope.verdict.end.lastScript = scriptName;
    scope.verdict.end.lastLine = lineNumber;
    if (line[0] >= '0' && line[0] <= '9') {
        // A rehearsal sends even with no connection.
        if (!scope.link.connected() && !scope.rehearsal) {
            ReportSentNothing(scope, scriptName, lineNumber, line);
            return 1;
        }
        // A raw protocol line goes out as written, a "%" included.
        Log(scope.chat, line);
        Transmit(scope.link, line);
        return 1;
    }
    // Comments and every other line that is no command do nothing.
    if (line[0] != '/') {
        if (const std::string why = WhyNotRun(line); !why.empty())
            WarnNotRun(scope.chat, scriptName, lineNumber, why);
        return 1;
    }
    const ScriptCommand* command = LookUpScriptCommand(line + 1);
    if (command == nullptr) {
        ReportScriptError(scope, scriptName, lineNumber, ScriptFault::Line,
                          "unrecognized command \"%.15s\"", line);
        return 1;
    }
    if (command->sendsToBot && !scope.link.connected() && !scope.rehearsal) {
        ReportSentNothing(scope, scriptName, lineNumber, line);
        return 1;
    }
    char* space = std::strchr(line, ' ');
    // A quit line has nothing to say after its command word.
    if (space == nullptr && !command->standsAlone) {
        ReportMalformed(scope, scriptName, lineNumber, line);
        return 1;
    }
    std::unique_ptr<char[]> scratch(new (std::nothrow) char[kScratchSize]);
    if (scratch == nullptr) {
        ReportScriptError(scope, scriptName, lineNumber, ScriptFault::State,
                          "unable to create scratch buffer -- aborting line");
        return 1;
    }
    scratch[0] = '\0';
    // A stand-alone command gets the empty string at the line's end, never a null pointer.
    char* args = space != nullptr ? space + 1 : line + std::strlen(line);
    ScriptCommandLine cmd{scope,         scriptName, lineNumber,  line, args,
                          scratch.get(), place,     strayDollar, pause};
    return command->run(cmd) ? 1 : 0;
}

} // namespace robotenv
