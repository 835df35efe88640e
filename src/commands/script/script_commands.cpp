/*
 * Builds, at compile time, the one table of script commands: the fixed rows below, plus one row
 * for each check kind that scripts may use, all sorted by keyword. Lookup matches a line's first
 * word against the whole-word rows, ignoring letter case. Failing that, it takes the first row
 * whose keyword begins the line's text. Scripts and the script checker both reach commands through
 * this table.
 */
#include "commands/script/script_commands.h"

#include "commands/script/check_commands.h"
#include "commands/script/drop.h"
#include "commands/script/flow.h"
#include "commands/script/net_command.h"
#include "commands/script/operator_play.h"
#include "commands/script/scenario.h"
#include "commands/script/user_events.h"
#include "core/format.h"
#include "session/check_kinds.h"

#include <algorithm>
#include <array>

namespace robotenv {

namespace {

// Accepted and inert: nothing is sent, logged or changed.
bool Unban(ScriptCommandLine&) {
    return true;
}

constexpr ScriptCommand kOwnCommands[] = {
    {"b", false, false, ScriptBan, true},
    {"broadcast", true, false, ScriptBroadcast, true},
    {"chang", false, false, ScriptChangeState, true},
    {"chann", false, false, ScriptChannel, true},
    {"drop", true, true, ScriptDrop},
    {"em", false, false, ScriptEmote, true},
    {"er", false, false, ScriptError, true},
    {"ex", false, false, ScriptExec},
    {"i", false, false, ScriptInformation, true},
    {"j", false, false, ScriptJoin, true},
    {"k", false, false, ScriptKick, true},
    {"l", false, false, ScriptLeave, true},
    {"net", true, false, ScriptNet},
    {"op", true, false, ScriptOperatorEvent},
    {"quit", true, true, ScriptQuit},
    {"r", false, false, ScriptRun},
    {"s", false, false, ScriptSleep},
    {"t", false, false, ScriptTalk, true},
    {"un", false, false, Unban},
    {"us", false, false, ScriptUser, true},
    {"w", false, false, ScriptWhisper, true},
};

// Gives the array its size, so it must use the same test as the copy loop below; then every slot
// is filled exactly once.
constexpr std::size_t kScriptedChecks = static_cast<std::size_t>(std::count_if(
    kCheckKinds.begin(), kCheckKinds.end(), [](const CheckKindRow& row) { return !row.unscripted; }));

constexpr auto kAllCommands = [] {
    std::array<ScriptCommand, std::size(kOwnCommands) + kScriptedChecks> all{};
    auto next = std::copy(std::begin(kOwnCommands), std::end(kOwnCommands), all.begin());
    for (const CheckKindRow& kind : kCheckKinds)
        if (!kind.unscripted)
            *next++ = {kind.command, true, false, ScriptBeginCheck};
    // Sorting by keyword sets the order the prefix pass tries rows in, so the first matching
    // prefix in that order wins.
    std::sort(all.begin(), all.end(),
              [](const ScriptCommand& a, const ScriptCommand& b) { return a.keyword < b.keyword; });
    return all;
}();

} // namespace

std::span<const ScriptCommand> ScriptCommands() {
    return kAllCommands;
}

const ScriptCommand* LookUpScriptCommand(std::string_view text) {
    // With no blank, find gives npos and the word is the whole text.
    const std::string_view word = text.substr(0, text.find(' '));
    // Whole words first: "/refute" is never taken for an "r" line.
    for (const ScriptCommand& row : kAllCommands)
        if (row.wholeWord && EqualsNoCase(word, row.keyword))
            return &row;
    // Matches against the whole text, not the word: "/channel #x" begins with "chann" and
    // "/change" with "chang".
    for (const ScriptCommand& row : kAllCommands)
        if (!row.wholeWord && StartsWithNoCase(text, row.keyword))
            return &row;
    return nullptr;
}

} // namespace robotenv
