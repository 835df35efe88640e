#include "commands/script/user_events.h"

#include "commands/chat/user_actions.h"
#include "commands/script/script_error.h"
#include "core/format.h"
#include "protocol/lines.h"
#include "session/chat.h"
#include "session/link.h"
#include "session/log.h"
#include "session/roster.h"
#include "session/services.h"
#include "session/transmit.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace robotenv {

namespace {

// The five field slots as printed: one the split did not fill is empty text.
std::array<const char*, 5> Slots(char* const fields[5]) {
    std::array<const char*, 5> slots{};
    for (int k = 0; k < 5; ++k)
        slots[k] = fields[k] != nullptr ? fields[k] : "";
    return slots;
}

// A line without the fields its command needs: the five slots are shown.
void ReportMalformedFields(ScriptCommandLine& cmd, const char* what, char* const fields[5]) {
    const auto s = Slots(fields);
    ReportScriptError(cmd.scope, cmd.scriptName, cmd.lineNumber, ScriptFault::Line,
                      "%s \"%s %s %s %s %s\"", what, s[0], s[1], s[2], s[3], s[4]);
}

using UserArrival = Line (*)(const char* name, uint32_t flags, const char* icon);

// "NAME FLAGS ICON": the user is added and the bot told with the line `build` makes.
void Arrive(ScriptCommandLine& cmd, UserArrival build) {
    char* f[5] = {};
    // The icon is a single word: a further space makes the line malformed, and
    // so does an empty name.
    if (SplitFields(cmd.args, f, 5) != 3 || f[0][0] == '\0') {
        ReportMalformedFields(cmd, "malformed user", f);
        return;
    }
    const std::string_view flagsText = f[1];
    const User& user =
        AddUser(cmd.scope.chat, cmd.scope.services.dialogs, f[0], 0, &flagsText, f[2]);
    Transmit(cmd.scope.link, build(f[0], user.flags, f[2]));
}

// "NAME FLAGS TEXT": `logLine` composes the log's line of the split fields
// in the scratch buffer, and the bot gets the line `build` makes of them. A
// missing field or an empty name makes the line malformed.
void Speak(ScriptCommandLine& cmd, SpeechLine build,
           void (*logLine)(ScriptCommandLine& cmd, char* const f[5])) {
    char* f[5] = {};
    if (SplitFields(cmd.args, f, 3) < 3 || f[0][0] == '\0') {
        ReportMalformedFields(cmd, "malformed user message", f);
        return;
    }
    logLine(cmd, f);
    Log(cmd.scope.chat, cmd.scratch);
    Transmit(cmd.scope.link, build(f[0], SpeakerFlags(f[1]), f[2]));
}

// "NAME ACTOR [REASON]": a bare sentence, not wrapped in an information line.
void Remove(ScriptCommandLine& cmd, void (*boot)(Chat&, Link&, const Boot&, BootStyle)) {
    char* f[5] = {};
    const int found = SplitFields(cmd.args, f, 3);
    if (found < 2 || f[0][0] == '\0') {
        ReportMalformedFields(cmd, "malformed boot", f);
        return;
    }
    boot(cmd.scope.chat, cmd.scope.link, {f[0], f[1], found == 3 ? f[2] : ""}, BootStyle::Sentence);
}

// Information and error log the same information line; a broadcast says
// it is one.
void Inform(ScriptCommandLine& cmd, Line (*build)(const char* text),
            const char* what = "information") {
    Transmit(cmd.scope.link, build(cmd.args));
    Log(cmd.scope.chat, Compose(cmd, "%s: %s: %s", cmd.scriptName, what, cmd.args));
}

} // namespace

int SplitFields(char* text, char* fields[], int count) {
    fields[0] = text;
    int found = 1;
    for (; found < count; ++found) {
        char* space = std::strchr(fields[found - 1], ' ');
        if (space == nullptr)
            break;
        *space = '\0';
        fields[found] = space + 1;
    }
    for (int k = found; k < count; ++k)
        fields[k] = nullptr;
    return found;
}

bool ScriptUser(ScriptCommandLine& cmd) {
    Arrive(cmd, UserLine);
    return true;
}

bool ScriptJoin(ScriptCommandLine& cmd) {
    Arrive(cmd, JoinLine);
    return true;
}

bool ScriptLeave(ScriptCommandLine& cmd) {
    ScriptScope& scope = cmd.scope;
    const char* name = cmd.args;
    if (name[0] == '\0') {
        ReportMalformed(scope, cmd.scriptName, cmd.lineNumber, cmd.line);
        return true;
    }
    if (!Leave(scope.chat, scope.link, name, LeaveStyle::Script))
        ReportScriptError(scope, cmd.scriptName, cmd.lineNumber, ScriptFault::State,
                          "user deleted by \"%s\" not in list!", cmd.line);
    return true;
}

bool ScriptTalk(ScriptCommandLine& cmd) {
    Speak(cmd, TalkLine, [](ScriptCommandLine& c, char* const f[5]) {
        Compose(c, "%s: <%s> %s", c.scope.chat.channel().c_str(), f[0], f[2]);
    });
    return true;
}

bool ScriptWhisper(ScriptCommandLine& cmd) {
    Speak(cmd, WhisperFromLine,
          [](ScriptCommandLine& c, char* const f[5]) { Compose(c, "<From: %s> %s", f[0], f[2]); });
    return true;
}

bool ScriptEmote(ScriptCommandLine& cmd) {
    Speak(cmd, EmoteLine, [](ScriptCommandLine& c, char* const f[5]) {
        Compose(c, "%s: <%s %s>", c.scope.chat.channel().c_str(), f[0], f[2]);
    });
    return true;
}

bool ScriptKick(ScriptCommandLine& cmd) {
    Remove(cmd, Kick);
    return true;
}

bool ScriptBan(ScriptCommandLine& cmd) {
    Remove(cmd, Ban);
    return true;
}

bool ScriptChangeState(ScriptCommandLine& cmd) {
    ScriptScope& scope = cmd.scope;
    char* f[5] = {};
    if (SplitFields(cmd.args, f, 2) < 2 || f[0][0] == '\0') {
        ReportMalformedFields(cmd, "malformed boot", f);
        return true;
    }
    const uint32_t flags = SpeakerFlags(f[1]);
    User* entry = scope.chat.findUser(f[0]);
    if (entry == nullptr) {
        ReportScriptError(scope, cmd.scriptName, cmd.lineNumber, ScriptFault::State,
                          "unable to edit user %s: user does not exist!", f[0]);
        return true;
    }
    entry->flags = flags;
    Transmit(scope.link, UserFlagsLine(entry->name.c_str(), entry->flags));
    Log(scope.chat, Compose(cmd, "%s: user %s changed state to %x", cmd.scriptName,
                            entry->name.c_str(), flags));
    return true;
}

bool ScriptInformation(ScriptCommandLine& cmd) {
    Inform(cmd, InfoLine);
    return true;
}

bool ScriptError(ScriptCommandLine& cmd) {
    Inform(cmd, ErrorLine);
    return true;
}

bool ScriptBroadcast(ScriptCommandLine& cmd) {
    Inform(cmd, BroadcastLine, "broadcast");
    return true;
}

} // namespace robotenv
