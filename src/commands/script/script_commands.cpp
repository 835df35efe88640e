#include "commands/script/script_commands.h"

#include "commands/script/connection_checks.h"
#include "commands/script/flow.h"
#include "commands/script/interpreter.h"
#include "commands/script/operator_play.h"
#include "commands/script/scenario.h"
#include "commands/script/user_events.h"
#include "core/format.h"

namespace robotenv {

namespace {

// Accepted and inert: nothing is sent, logged or changed.
bool Unban(ScriptCommandLine&) {
    return true;
}

} // namespace

const std::array<ScriptCommand, 25> kScriptCommands = {{
    {"await", true, false, ScriptAwait},
    {"awaitclose", true, false, ScriptAwaitClose},
    {"awaitline", true, false, ScriptAwaitLine},
    {"awaitlogin", true, false, ScriptAwaitLogin},
    {"awaitre", true, false, ScriptAwaitPattern},
    {"b", false, false, ScriptBan},
    {"chang", false, false, ScriptChangeState},
    {"chann", false, false, ScriptChannel},
    {"drop", true, true, ScriptDrop},
    {"em", false, false, ScriptEmote},
    {"er", false, false, ScriptError},
    {"ex", false, false, ScriptExec},
    {"i", false, false, ScriptInformation},
    {"j", false, false, ScriptJoin},
    {"k", false, false, ScriptKick},
    {"l", false, false, ScriptLeave},
    {"op", true, false, ScriptOperatorEvent},
    {"quit", true, true, ScriptQuit},
    {"r", false, false, ScriptRun},
    {"refute", true, false, ScriptRefute},
    {"s", false, false, ScriptSleep},
    {"t", false, false, ScriptTalk},
    {"un", false, false, Unban},
    {"us", false, false, ScriptUser},
    {"w", false, false, ScriptWhisper},
}};

const ScriptCommand* LookUpScriptCommand(std::string_view text) {
    const std::string_view word = text.substr(0, text.find(' '));
    // Whole words first: "/refute" is never taken for an "r" line.
    for (const ScriptCommand& row : kScriptCommands)
        if (row.wholeWord && EqualsNoCase(word, row.keyword))
            return &row;
    for (const ScriptCommand& row : kScriptCommands)
        if (!row.wholeWord && StartsWithNoCase(text, row.keyword))
            return &row;
    return nullptr;
}

} // namespace robotenv
