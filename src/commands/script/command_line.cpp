#include "commands/script/command_line.h"

#include "commands/script/script_error.h"

#include <cstdarg>
#include <cstdio>

namespace robotenv {

const char* Compose(ScriptCommandLine& cmd, const char* format, ...) {
    va_list args;
    va_start(args, format);
    // A longer text is cut at 255 characters: the buffer is never overrun.
    if (std::vsnprintf(cmd.scratch, kScratchSize, format, args) < 0)
        cmd.scratch[0] = '\0';
    va_end(args);
    return cmd.scratch;
}

void ReportMalformed(ScriptScope& scope, const char* scriptName, int lineNumber, const char* line) {
    ReportScriptError(scope, scriptName, lineNumber, ScriptFault::Line,
                      "malformed command \"%s\" -- skipping", line);
}

} // namespace robotenv
