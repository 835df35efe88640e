// The script commands that make simulated users appear, speak, change and go.
#pragma once

#include "commands/script/command_line.h"

namespace robotenv {

// Cuts `text` in place at its first `count` - 1 spaces. Fills fields[0] up to
// fields[count - 1] (absent ones with none); the last present field keeps any
// further spaces. Returns how many fields were found, 1 to `count`.
int SplitFields(char* text, char* fields[], int count);

// SCR_USER and SCR_JOIN.
void ScriptAddUser(ScriptCommandLine& cmd, int code);
void ScriptLeave(ScriptCommandLine& cmd);
// SCR_TALK, SCR_WHISPER and SCR_EMOTE.
void ScriptSpeak(ScriptCommandLine& cmd, int code);
// SCR_BAN and SCR_KICK.
void ScriptBoot(ScriptCommandLine& cmd, int code);
void ScriptChangeState(ScriptCommandLine& cmd);

} // namespace robotenv
