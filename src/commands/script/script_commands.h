// The script command table: keyword, code and keyword length, one row each.
#pragma once

#include <array>
#include <cstddef>
#include <string>

namespace robotenv {

enum ScriptCode : int {
    SCR_SLEEP = 1,
    SCR_CHANNEL = 2,
    SCR_RUN = 3,
    SCR_EXEC = 4,
    SCR_USER = 5,
    SCR_JOIN = 6,
    SCR_LEAVE = 7,
    SCR_TALK = 8,
    SCR_WHISPER = 9,
    SCR_EMOTE = 10,
    SCR_UNBAN = 11,
    SCR_BAN = 12,
    SCR_KICK = 13,
    SCR_STATE = 14,
    SCR_INFO = 15,
    SCR_ERROR = 16,
    SCR_AWAIT = 17,
    SCR_QUIT = 18,
};

struct ScriptCommand {
    const char* szString;
    int nCode;
    std::size_t nLen;
};

constexpr ScriptCommand ScriptRow(const char* keyword, int code) {
    return {keyword, code, std::char_traits<char>::length(keyword)};
}

// No keyword begins another, so at most one row matches a command word.
inline constexpr std::array<ScriptCommand, 18> ScriptCommands = {{
    ScriptRow("a", SCR_AWAIT),
    ScriptRow("b", SCR_BAN),
    ScriptRow("chang", SCR_STATE),
    ScriptRow("chann", SCR_CHANNEL),
    ScriptRow("em", SCR_EMOTE),
    ScriptRow("er", SCR_ERROR),
    ScriptRow("ex", SCR_EXEC),
    ScriptRow("i", SCR_INFO),
    ScriptRow("j", SCR_JOIN),
    ScriptRow("k", SCR_KICK),
    ScriptRow("l", SCR_LEAVE),
    ScriptRow("q", SCR_QUIT),
    ScriptRow("r", SCR_RUN),
    ScriptRow("s", SCR_SLEEP),
    ScriptRow("t", SCR_TALK),
    ScriptRow("un", SCR_UNBAN),
    ScriptRow("us", SCR_USER),
    ScriptRow("w", SCR_WHISPER),
}};

} // namespace robotenv
