#include "commands/script/unrun_line.h"

#include "commands/script/script_commands.h"
#include "core/format.h"
#include "session/chat.h"
#include "session/log.h"

namespace robotenv {

std::string WhyNotRun(std::string_view line) {
    const std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    if (first > 0 && line[first] == '/')
        return line[0] == '\t' ? "a tab before its \"/\"" : "blanks before its \"/\"";
    if (first > 0)
        return {};
    // Only the commands named by their whole word: a comment that begins with
    // a word such as "i" or "s" is no slip.
    const std::string_view word = line.substr(0, line.find(' '));
    const ScriptCommand* command = LookUpScriptCommand(word);
    if (command == nullptr || !command->wholeWord)
        return {};
    // Appended piece by piece: GCC 12 takes `"..." + std::string(...)` for an
    // overlapping copy in Release builds (-Wrestrict) and stops the build.
    std::string why = "\"";
    why.append(word);
    why.append("\" without its \"/\"");
    return why;
}

void WarnNotRun(Chat& chat, const char* scriptName, int lineNumber, std::string_view why) {
    LogF(chat, "%s: warning: line %d does not run: %.*s", scriptName, lineNumber,
         static_cast<int>(why.size()), why.data());
}

} // namespace robotenv
