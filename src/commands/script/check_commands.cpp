#include "commands/script/check_commands.h"

#include "commands/script/script_error.h"
#include "core/format.h"
#include "session/chat.h"
#include "session/verdict.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace robotenv {

namespace {

bool AllDigits(std::string_view word) {
    return !word.empty() &&
           std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; });
}

int Milliseconds(const char* digits) {
    return static_cast<int>(std::min<long>(ScanDecimal(digits), INT_MAX));
}

// "MS TEXT": TEXT is everything after the first space of the argument text,
// as a script load line's file name; MS is a plain number before it, so that
// "/await soon pong" is no wait of 0 ms. None when either is missing.
const char* TimeAndText(const ScriptCommandLine& cmd, int& ms) {
    const char* space = std::strchr(cmd.args, ' ');
    if (space == nullptr || space[1] == '\0' ||
        !AllDigits(std::string_view(cmd.args, static_cast<std::size_t>(space - cmd.args))))
        return nullptr;
    ms = Milliseconds(cmd.args);
    return space + 1;
}

// "MS" alone.
const char* TimeAlone(const ScriptCommandLine& cmd, int& ms) {
    if (!AllDigits(cmd.args))
        return nullptr;
    ms = Milliseconds(cmd.args);
    return "";
}

// "/COMMAND TEXT" begins a check that lasts while its script goes on;
// "/COMMAND off" ends every one of the kind.
bool BeginLasting(ScriptCommandLine& cmd, const CheckKindRow& row) {
    ScriptScope& scope = cmd.scope;
    if (EqualsNoCase(cmd.args, "off")) {
        scope.verdict.checks.endLasting(scope.chat, row.kind);
        return true;
    }
    CheckTerms terms;
    std::string error;
    if (row.prepare != nullptr && !row.prepare(cmd.args, terms, error)) {
        ReportScriptError(scope, cmd.scriptName, cmd.lineNumber, ScriptFault::Line, "%s",
                          error.c_str());
        return true;
    }
    // Begun while no bot is logged in, it watches the next one's lines. A
    // line never to be said looks from its script's place, as a refute does;
    // a flood limit only at the lines to come.
    const std::uint64_t place = row.outlivesTheBot ? cmd.place : 0;
    scope.verdict.checks.begin(cmd.scriptName, cmd.lineNumber, cmd.args, row.kind, place, 0,
                               std::move(terms));
    // Said before it began, after the place: it has failed already.
    scope.verdict.checks.endBrokenLimits(scope.chat);
    return true;
}

} // namespace

bool ScriptBeginCheck(ScriptCommandLine& cmd) {
    ScriptScope& scope = cmd.scope;
    const std::string_view rest(cmd.line + 1);
    const CheckKindRow* row = FindCheckKind(rest.substr(0, rest.find(' ')));
    if (row != nullptr && row->lasting)
        return BeginLasting(cmd, *row);
    int ms = 0;
    const char* text = row == nullptr ? nullptr
                       : row->takesText ? TimeAndText(cmd, ms)
                                        : TimeAlone(cmd, ms);
    if (text == nullptr) {
        ReportMalformed(scope, cmd.scriptName, cmd.lineNumber, cmd.line);
        return true;
    }
    // A check that quietly lost a "$" would look for another text than the
    // one written.
    if (cmd.strayDollar) {
        ReportScriptError(scope, cmd.scriptName, cmd.lineNumber, ScriptFault::Line,
                          "malformed check \"%s\" -- a \"$\" in it begins no variable ($users, "
                          "$channel, $botname); write \\$ for a dollar sign",
                          cmd.line);
        return true;
    }
    CheckTerms terms;
    if (std::string error; row->prepare != nullptr && !row->prepare(text, terms, error)) {
        ReportScriptError(scope, cmd.scriptName, cmd.lineNumber, ScriptFault::Line, "%s",
                          error.c_str());
        return true;
    }
    // Begun with no bot logged in, it waits within its time for the next.
    cmd.pause.awaitedCheck = scope.verdict.checks.begin(cmd.scriptName, cmd.lineNumber, text,
                                                        row->kind, cmd.place, ms,
                                                        std::move(terms));
    return true;
}

} // namespace robotenv
