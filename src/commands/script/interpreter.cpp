#include "commands/script/interpreter.h"

#include "commands/script/command_line.h"
#include "commands/script/script_commands.h"
#include "commands/script/script_error.h"
#include "session/context.h"
#include "session/log.h"
#include "session/transmit.h"

#include <re2/re2.h>

#include <cstring>
#include <memory>
#include <new>

namespace robotenv {

bool AwaitMatches(const BotLineAwait& await, std::string_view line) {
    switch (await.kind) {
    case CheckKind::Whole:
        return line == await.text;
    case CheckKind::Pattern:
        return await.pattern != nullptr && RE2::PartialMatch(line, *await.pattern);
    case CheckKind::Contains:
    case CheckKind::Silence:
        return line.find(await.text) != std::string_view::npos;
    case CheckKind::Login:
    case CheckKind::Close:
        break;
    }
    return false;
}

int ExecuteScriptLine(Context& ctx, const char* scriptName, int lineNumber, char* line,
                      long& sleepMs, std::optional<BotLineAwait>& await) {
    sleepMs = 0;
    await.reset();
    if (line[0] >= '0' && line[0] <= '9') {
        // A raw protocol line goes out as written, a "%" included.
        Log(ctx, line);
        Transmit(ctx, line);
        return 1;
    }
    // Comments and every other line that is no command do nothing.
    if (line[0] != '/')
        return 1;
    const ScriptCommand* command = LookUpScriptCommand(line + 1);
    if (command == nullptr) {
        ReportScriptError(ctx, scriptName, lineNumber, ScriptFault::Line,
                          "unrecognized command \"%.15s\"", line);
        return 1;
    }
    char* space = std::strchr(line, ' ');
    // A quit line has nothing to say after its command word.
    if (space == nullptr && !command->standsAlone) {
        ReportMalformed(ctx, scriptName, lineNumber, line);
        return 1;
    }
    std::unique_ptr<char[]> scratch(new (std::nothrow) char[kScratchSize]);
    if (scratch == nullptr) {
        ReportScriptError(ctx, scriptName, lineNumber, ScriptFault::State,
                          "unable to create scratch buffer -- aborting line");
        return 1;
    }
    scratch[0] = '\0';
    char* args = space != nullptr ? space + 1 : line + std::strlen(line);
    ScriptCommandLine cmd{ctx, scriptName, lineNumber, line, args, scratch.get(), sleepMs, await};
    return command->run(cmd) ? 1 : 0;
}

} // namespace robotenv
