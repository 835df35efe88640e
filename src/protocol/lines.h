// One builder per protocol line the server sends, for the place that sends
// it. Each formats its line in at most kMaxLine characters: a line that would
// be longer has its texts shortened so that it stays well formed. Texts are
// terminated texts; a "%" in them is sent as it stands.
#pragma once

#include "core/line.h"
#include "protocol/line_formats.h"

#include <cstdint>

namespace robotenv {

// Answers to the bot's own commands.
Line WhoisLine(const char* name, const char* channel);
Line WhoamiLine(const char* botName, const char* channel);
Line SquelchedLine(const char* name);
Line UnsquelchedLine(const char* name);
Line WhoLine(const char* channel);
Line UserCountLine(int users);
Line StatsLine(const char* name);
Line DesignatedLine(const char* name);
Line KickedLine(const char* name, const char* actor, const char* reason);
Line KickedWithoutReasonLine(const char* name, const char* actor);
Line BannedLine(const char* name, const char* actor, const char* reason);
Line BannedWithoutReasonLine(const char* name, const char* actor);
Line UnbannedLine(const char* name, const char* actor);
// The bare sentences a script sends when it kicks or bans a user; an empty
// reason leaves out the parentheses.
Line KickedSentence(const char* name, const char* actor, const char* reason);
Line BannedSentence(const char* name, const char* actor, const char* reason);

// The channel and the users in it.
Line ChannelLine(const char* channel);
// The bot's own whisper, as the server confirms it.
Line WhisperToLine(const char* name, uint32_t flags, const char* text);
Line EmoteLine(const char* name, uint32_t flags, const char* text);
// A whisper from a user to the bot.
Line WhisperFromLine(const char* name, uint32_t flags, const char* text);
Line TalkLine(const char* name, uint32_t flags, const char* text);
Line UserFlagsLine(const char* name, uint32_t flags);
Line InfoLine(const char* text);
Line ErrorLine(const char* text);
Line BroadcastLine(const char* text);
// The name the bot is known by, sent once it has logged in.
Line UniqueNameLine(const char* name);
Line LeaveLine(const char* name, uint32_t flags);
// A user already in the channel, and a user who joins it.
Line UserLine(const char* name, uint32_t flags, const char* icon);
Line JoinLine(const char* name, uint32_t flags, const char* icon);

// A builder of a line that names a speaker, its flags and what it says.
using SpeechLine = Line (*)(const char* name, uint32_t flags, const char* text);
// A builder of a line that names a user, the one who acted on it and a reason.
using BootLine = Line (*)(const char* name, const char* actor, const char* reason);

} // namespace robotenv
