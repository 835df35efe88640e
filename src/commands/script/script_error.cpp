#include "commands/script/script_error.h"

#include "core/format.h"
#include "session/context.h"
#include "session/log.h"

#include <cstdarg>
#include <cstdio>

namespace robotenv {

void ReportScriptError(Context& ctx, const char* scriptName, int line, ScriptFault fault,
                       const char* format, ...) {
    char text[kMaxLogLine + 1];
    va_list args;
    va_start(args, format);
    if (std::vsnprintf(text, sizeof text, format, args) < 0)
        text[0] = '\0';
    va_end(args);
    std::string message = FormatN(kMaxLogLine, "%s: %s", scriptName, text);
    Log(ctx, message);
    ctx.scriptErrors.add({scriptName, line, text, std::move(message), fault});
}

void ReportUnopenedScript(Context& ctx, const std::string& scriptName, const std::string& message) {
    ctx.scriptErrors.add({scriptName, 0, message, message, ScriptFault::Line});
    if (ctx.dialogs != nullptr)
        ctx.dialogs->inform(message, BoxIcon::Warning);
}

} // namespace robotenv
