// The script commands that make simulated users appear, speak, change and go,
// and that send information and error lines.
#pragma once

#include "commands/script/command_line.h"

namespace robotenv {

// Cuts `text` in place at its first `count` - 1 spaces. Fills fields[0] up to
// fields[count - 1] (absent ones with none); the last present field keeps any
// further spaces. Returns how many fields were found, 1 to `count`.
int SplitFields(char* text, char* fields[], int count);

// Each carries out its command line and lets the script go on.
bool ScriptUser(ScriptCommandLine& cmd);
bool ScriptJoin(ScriptCommandLine& cmd);
bool ScriptLeave(ScriptCommandLine& cmd);
bool ScriptTalk(ScriptCommandLine& cmd);
bool ScriptWhisper(ScriptCommandLine& cmd);
bool ScriptEmote(ScriptCommandLine& cmd);
bool ScriptKick(ScriptCommandLine& cmd);
bool ScriptBan(ScriptCommandLine& cmd);
bool ScriptChangeState(ScriptCommandLine& cmd);
bool ScriptInformation(ScriptCommandLine& cmd);
bool ScriptError(ScriptCommandLine& cmd);
bool ScriptBroadcast(ScriptCommandLine& cmd);

} // namespace robotenv
