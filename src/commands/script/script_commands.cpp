#include "commands/script/script_commands.h"

#include "commands/script/flow.h"
#include "commands/script/interpreter.h"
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

const std::array<ScriptCommand, 18> kScriptCommands = {{
    {"a", false, ScriptAwait},
    {"b", false, ScriptBan},
    {"chang", false, ScriptChangeState},
    {"chann", false, ScriptChannel},
    {"em", false, ScriptEmote},
    {"er", false, ScriptError},
    {"ex", false, ScriptExec},
    {"i", false, ScriptInformation},
    {"j", false, ScriptJoin},
    {"k", false, ScriptKick},
    {"l", false, ScriptLeave},
    {"q", true, ScriptQuit},
    {"r", false, ScriptRun},
    {"s", false, ScriptSleep},
    {"t", false, ScriptTalk},
    {"un", false, Unban},
    {"us", false, ScriptUser},
    {"w", false, ScriptWhisper},
}};

const ScriptCommand* LookUpScriptCommand(std::string_view word) {
    for (const ScriptCommand& row : kScriptCommands)
        if (StartsWithNoCase(word, row.keyword))
            return &row;
    return nullptr;
}

} // namespace robotenv
