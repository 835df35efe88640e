#include "commands/script/interpreter.h"

#include "commands/script/command_line.h"
#include "commands/script/scenario.h"
#include "commands/script/script_commands.h"
#include "commands/script/user_events.h"
#include "core/format.h"
#include "protocol/catalogue.h"
#include "session/context.h"
#include "session/log.h"
#include "session/roster.h"
#include "session/transmit.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <new>
#include <string>

namespace robotenv {

namespace {

const ScriptCommand* LookUpScriptCommand(std::string_view word) {
    for (const ScriptCommand& row : ScriptCommands)
        if (StartsWithNoCase(word, std::string_view(row.szString, row.nLen)))
            return &row;
    return nullptr;
}

// SCR_RUN and SCR_EXEC: A is a delay in seconds, a space and a file name.
int LoadScript(ScriptCommandLine& cmd, int code) {
    Context& ctx = cmd.ctx;
    const long delay = ScanDecimal(cmd.args);
    const char* space = std::strchr(cmd.args, ' ');
    if (space == nullptr) {
        LogF(ctx, "%s: incomplete script load line \"%s\"", cmd.scriptName, cmd.line);
        return 1;
    }
    std::string fileName;
    try {
        fileName = space + 1;
    } catch (const std::bad_alloc&) {
        LogF(ctx, "%s: unable to store script filename for next script -- cancelling new script",
             cmd.scriptName);
        return 1;
    }
    LogF(ctx, code == SCR_RUN ? "%s: loading script %s" : "%s: loading script %s and terminating",
         cmd.scriptName, fileName.c_str());
    const int seconds = static_cast<int>(std::clamp<long>(delay, INT_MIN, INT_MAX));
    if (ctx.scripts == nullptr || !ctx.scripts->start(fileName, seconds)) {
        // The current script goes on, after an "ex" line too.
        LogF(ctx, "%s: unable to start new script thread for \"%.256s\"", cmd.scriptName,
             fileName.c_str());
        return 1;
    }
    return code == SCR_EXEC ? 0 : 1;
}

// SCR_INFO and SCR_ERROR; both log the same information line.
void SendInformation(ScriptCommandLine& cmd, int code) {
    Transmit(cmd.ctx, Compose(cmd, szMessages[code == SCR_INFO ? EID_INFO : EID_ERROR], cmd.args));
    Log(cmd.ctx, Compose(cmd, "%s: information: %s", cmd.scriptName, cmd.args));
}

int RunCommand(ScriptCommandLine& cmd, int code, long& sleepMs,
               std::optional<BotLineAwait>& await) {
    switch (code) {
    case SCR_SLEEP:
        // A negative sleep means no wait at all.
        sleepMs = std::max(0L, ScanDecimal(cmd.args));
        return 1;
    case SCR_CHANNEL:
        Channel(cmd.ctx, cmd.args);
        return 1;
    case SCR_RUN:
    case SCR_EXEC:
        return LoadScript(cmd, code);
    case SCR_USER:
    case SCR_JOIN:
        ScriptAddUser(cmd, code);
        return 1;
    case SCR_LEAVE:
        ScriptLeave(cmd);
        return 1;
    case SCR_TALK:
    case SCR_WHISPER:
    case SCR_EMOTE:
        ScriptSpeak(cmd, code);
        return 1;
    case SCR_BAN:
    case SCR_KICK:
        ScriptBoot(cmd, code);
        return 1;
    case SCR_STATE:
        ScriptChangeState(cmd);
        return 1;
    case SCR_INFO:
    case SCR_ERROR:
        SendInformation(cmd, code);
        return 1;
    case SCR_AWAIT:
        ScriptAwait(cmd, await);
        return 1;
    case SCR_QUIT:
        // The server is ending: this script runs nothing more.
        ScriptQuit(cmd);
        return 0;
    case SCR_UNBAN:
    default:
        // Accepted and inert: nothing is sent, logged or changed.
        return 1;
    }
}

} // namespace

int ExecuteScriptLine(Context& ctx, const char* scriptName, char* line, long& sleepMs,
                      std::optional<BotLineAwait>& await) {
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
        LogF(ctx, "%s: unrecognized command \"%.15s\"", scriptName, line);
        return 1;
    }
    char* space = std::strchr(line, ' ');
    // A quit line has nothing to say after its command word.
    if (space == nullptr && command->nCode != SCR_QUIT) {
        LogMalformed(ctx, scriptName, line);
        return 1;
    }
    std::unique_ptr<char[]> scratch(new (std::nothrow) char[kScratchSize]);
    if (scratch == nullptr) {
        LogF(ctx, "%s: unable to create scratch buffer -- aborting line", scriptName);
        return 1;
    }
    scratch[0] = '\0';
    char* args = space != nullptr ? space + 1 : line + std::strlen(line);
    ScriptCommandLine cmd{ctx, scriptName, line, args, scratch.get()};
    return RunCommand(cmd, command->nCode, sleepMs, await);
}

} // namespace robotenv
