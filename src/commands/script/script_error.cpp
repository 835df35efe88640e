/*
 * Each function reports one kind of script fault and adds an entry to the scope's verdict with the
 * script's name, its line, a short text, the full message and the fault kind. ReportScriptError
 * formats the caller's printf-style text and ReportSentNothing builds its own; both log the
 * message to the chat. ReportUnopenedScript logs nothing and shows the message in a box instead.
 */
#include "commands/script/script_error.h"

#include "commands/script/script_scope.h"
#include "core/format.h"
#include "session/chat.h"
#include "session/log.h"
#include "session/services.h"
#include "session/verdict.h"

#include <cstdarg>
#include <cstdio>

namespace robotenv {

void ReportScriptError(ScriptScope& scope, const char* scriptName, int line, ScriptFault fault,
                       const char* format, ...) {
    char text[kMaxLogLine + 1];
    va_list args;
    va_start(args, format);
    // When vsnprintf fails the buffer's content is undefined, so the text is emptied and the
    // message is still built from the name alone.
    if (std::vsnprintf(text, sizeof text, format, args) < 0)
        text[0] = '\0';
    va_end(args);
    // The logged message carries no line number, unlike the one ReportSentNothing builds.
    std::string message = FormatN(kMaxLogLine, "%s: %s", scriptName, text);
    Log(scope.chat, message);
    scope.verdict.scriptErrors.add({scriptName, line, text, std::move(message), fault});
}

void ReportSentNothing(ScriptScope& scope, const char* scriptName, int line, const char* text) {
    std::string what = FormatN(kMaxLogLine, "%s sent nothing: no bot is connected", Quoted(text).c_str());
    std::string message = FormatN(kMaxLogLine, "%s:%d: %s", scriptName, line, what.c_str());
    Log(scope.chat, message);
    scope.verdict.scriptErrors.add({scriptName, line, std::move(what), std::move(message),
                                    ScriptFault::State});
}

void ReportUnopenedScript(ScriptScope& scope, const std::string& scriptName,
                          const std::string& message) {
    scope.verdict.scriptErrors.add({scriptName, 0, message, message, ScriptFault::Line});
    // With no dialogs service the error is still counted but shown nowhere.
    if (scope.services.dialogs != nullptr)
        scope.services.dialogs->inform(message, BoxIcon::Warning);
}

} // namespace robotenv
