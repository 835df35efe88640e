// One builder per protocol line the server sends. Each formats its line into
// `out`, whose storage is reused, in at most kMaxLine characters: a line that
// would be longer has its texts shortened so that it stays well formed. Texts
// are terminated texts, none of them in `out`; a "%" in them is sent as it
// stands.
#pragma once

#include "protocol/line_formats.h"

#include <cstdint>
#include <string>

namespace robotenv {

// Answers to the bot's own commands.
void WhoisLine(std::string& out, const char* name, const char* channel);
void WhoamiLine(std::string& out, const char* botName, const char* channel);
void SquelchedLine(std::string& out, const char* name);
void UnsquelchedLine(std::string& out, const char* name);
void WhoLine(std::string& out, const char* channel);
void UserCountLine(std::string& out, int users);
void StatsLine(std::string& out, const char* name);
void DesignatedLine(std::string& out, const char* name);
void KickedLine(std::string& out, const char* name, const char* actor, const char* reason);
void KickedWithoutReasonLine(std::string& out, const char* name, const char* actor);
void BannedLine(std::string& out, const char* name, const char* actor, const char* reason);
void BannedWithoutReasonLine(std::string& out, const char* name, const char* actor);
void UnbannedLine(std::string& out, const char* name, const char* actor);
// The bare sentences a script sends when it kicks or bans a user; an empty
// reason leaves out the parentheses.
void KickedSentence(std::string& out, const char* name, const char* actor, const char* reason);
void BannedSentence(std::string& out, const char* name, const char* actor, const char* reason);

// The channel and the users in it.
void ChannelLine(std::string& out, const char* channel);
// The bot's own whisper, as the server confirms it.
void WhisperToLine(std::string& out, const char* name, uint32_t flags, const char* text);
void EmoteLine(std::string& out, const char* name, uint32_t flags, const char* text);
// A whisper from a user to the bot.
void WhisperFromLine(std::string& out, const char* name, uint32_t flags, const char* text);
void TalkLine(std::string& out, const char* name, uint32_t flags, const char* text);
void UserFlagsLine(std::string& out, const char* name, uint32_t flags);
void InfoLine(std::string& out, const char* text);
void ErrorLine(std::string& out, const char* text);
// The name the bot is known by, sent once it has logged in.
void UniqueNameLine(std::string& out, const char* name);
void LeaveLine(std::string& out, const char* name, uint32_t flags);
// A user already in the channel, and a user who joins it.
void UserLine(std::string& out, const char* name, uint32_t flags, const char* icon);
void JoinLine(std::string& out, const char* name, uint32_t flags, const char* icon);

// A builder of a line that names a speaker, its flags and what it says.
using SpeechLine = void (*)(std::string& out, const char* name, uint32_t flags, const char* text);
// A builder of a line that names a user, the one who acted on it and a reason.
using BootLine = void (*)(std::string& out, const char* name, const char* actor,
                          const char* reason);

} // namespace robotenv
