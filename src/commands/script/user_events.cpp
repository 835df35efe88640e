#include "commands/script/user_events.h"

#include "commands/script/script_commands.h"
#include "core/format.h"
#include "protocol/catalogue.h"
#include "session/context.h"
#include "session/log.h"
#include "session/roster.h"
#include "session/transmit.h"

#include <array>
#include <cstdint>
#include <cstring>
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

void ScriptAddUser(ScriptCommandLine& cmd, int code) {
    char* f[5] = {};
    // The icon is a single word: a further space makes the line malformed.
    if (SplitFields(cmd.args, f, 5) != 3) {
        const auto s = Slots(f);
        LogF(cmd.ctx, "%s: malformed user \"%s %s %s %s %s\"", cmd.scriptName, s[0], s[1], s[2],
             s[3], s[4]);
        return;
    }
    const std::string_view flagsText = f[1];
    const User& user = AddUser(cmd.ctx, f[0], 0, &flagsText, f[2]);
    Transmit(cmd.ctx, Compose(cmd, szMessages[code == SCR_USER ? EID_USER : EID_JOIN], f[0],
                              user.flags, f[2]));
}

void ScriptLeave(ScriptCommandLine& cmd) {
    Context& ctx = cmd.ctx;
    const char* name = cmd.args;
    User* entry = FindUser(ctx, name);
    if (entry != nullptr) {
        LogF(ctx, "%s left channel %s", name, ctx.channel.c_str());
        Transmit(ctx, Compose(cmd, szMessages[EID_LEAVE], name, entry->flags));
    }
    if (!RemoveUser(ctx, name, entry))
        LogF(ctx, "%s: user deleted by \"%s\" not in list!", cmd.scriptName, cmd.line);
}

void ScriptSpeak(ScriptCommandLine& cmd, int code) {
    Context& ctx = cmd.ctx;
    char* f[5] = {};
    if (SplitFields(cmd.args, f, 3) < 3) {
        const auto s = Slots(f);
        LogF(ctx, "%s: malformed user message \"%s %s %s %s %s\"", cmd.scriptName, s[0], s[1], s[2],
             s[3], s[4]);
        return;
    }
    const char* channel = ctx.channel.c_str();
    int eid = EID_TALK;
    if (code == SCR_TALK) {
        Compose(cmd, "%s: <%s> %s", channel, f[0], f[2]);
    } else if (code == SCR_WHISPER) {
        Compose(cmd, "<From: %s> %s", f[0], f[2]);
        eid = EID_WHISPER;
    } else {
        Compose(cmd, "%s: <%s %s>", channel, f[0], f[2]);
        eid = EID_EMOTE;
    }
    Log(ctx, cmd.scratch);
    Transmit(ctx, Compose(cmd, szMessages[eid], f[0], SpeakerFlags(f[1]), f[2]));
}

void ScriptBoot(ScriptCommandLine& cmd, int code) {
    char* f[5] = {};
    const int found = SplitFields(cmd.args, f, 3);
    if (found < 2) {
        const auto s = Slots(f);
        LogF(cmd.ctx, "%s: malformed boot \"%s %s %s %s %s\"", cmd.scriptName, s[0], s[1], s[2],
             s[3], s[4]);
        return;
    }
    const char* deed = code == SCR_BAN ? "banned" : "kicked out of the channel";
    if (found == 3 && f[2][0] != '\0')
        Compose(cmd, "%s was %s by %s (%s).", f[0], deed, f[1], f[2]);
    else
        Compose(cmd, "%s was %s by %s.", f[0], deed, f[1]);
    // A bare sentence, not wrapped in an information line.
    Transmit(cmd.ctx, cmd.scratch);
    Log(cmd.ctx, cmd.scratch);
}

void ScriptChangeState(ScriptCommandLine& cmd) {
    Context& ctx = cmd.ctx;
    char* f[5] = {};
    if (SplitFields(cmd.args, f, 2) < 2) {
        const auto s = Slots(f);
        LogF(cmd.ctx, "%s: malformed boot \"%s %s %s %s %s\"", cmd.scriptName, s[0], s[1], s[2],
             s[3], s[4]);
        return;
    }
    const uint32_t flags = SpeakerFlags(f[1]);
    User* entry = FindUser(ctx, f[0]);
    if (entry == nullptr) {
        LogF(ctx, "%s: unable to edit user %s: user does not exist!", cmd.scriptName, f[0]);
        return;
    }
    entry->flags = flags;
    Transmit(ctx, Compose(cmd, szMessages[EID_USERFLAGS], f[0], entry->flags));
    Log(ctx, Compose(cmd, "%s: user %s changed state to %x", cmd.scriptName, f[0], flags));
}

} // namespace robotenv
