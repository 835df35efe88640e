// The formats of the protocol lines the server sends, one per kind of line.
// Only the builders in protocol/lines.cpp format with them; the checks that
// tell a well-formed line from garbage read them too. No line ends in a line
// end: Transmit adds it.
#pragma once

namespace robotenv {

// Answers to the bot's own commands.
inline constexpr char kWhoisFormat[] = "1018 INFO \"%s is logged in through a gateway,\"\r\n"
                                       "1018 INFO \"and is currently in channel \"%s\".\"";
inline constexpr char kWhoamiFormat[] = "1018 INFO \"You are %s, logged in through a gateway,\"\r\n"
                                        "1018 INFO \"and are currently in channel \"%s\".\"";
inline constexpr char kSquelchedFormat[] = "1018 INFO \"%s has been squelched.\"";
inline constexpr char kUnsquelchedFormat[] = "1018 INFO \"%s has been unsquelched.\"";
inline constexpr char kAwayLine[] = "1018 INFO \"You are now marked as away.\"";
inline constexpr char kDoNotDisturbLine[] = "1018 INFO \"Do Not Disturb mode engaged.\"";
inline constexpr char kWhoFormat[] = "1018 INFO \"Users in channel %s:\"";
inline constexpr char kUserCountFormat[] =
    "1018 INFO \"There are currently %d users online, in 1 channels and 0 games.\"";
inline constexpr char kStatsFormat[] = "1018 INFO \"%s's record:\"\r\n"
                                       "1018 INFO \"Normal: 0-0-0\"\r\n"
                                       "1018 INFO \"Ladder: 0-0-0\"";
inline constexpr char kTimeLine[] = "1018 INFO \"Current system time: none\"";
inline constexpr char kDesignatedFormat[] = "1018 INFO \"%s is your new designated heir.\"";
inline constexpr char kKickedFormat[] =
    "1018 INFO \"%s was kicked out of the channel by %s (%s).\"";
inline constexpr char kKickedWithoutReasonFormat[] =
    "1018 INFO \"%s was kicked out of the channel by %s.\"";
inline constexpr char kBannedFormat[] = "1018 INFO \"%s was banned by %s (%s).\"";
inline constexpr char kBannedWithoutReasonFormat[] = "1018 INFO \"%s was banned by %s.\"";
inline constexpr char kUnbannedFormat[] = "1018 INFO \"%s was unbanned by %s.\"";

// The bare sentences, in no information line, that a script sends when it
// kicks or bans a user.
inline constexpr char kKickedSentence[] = "%s was kicked out of the channel by %s (%s).";
inline constexpr char kKickedWithoutReasonSentence[] = "%s was kicked out of the channel by %s.";
inline constexpr char kBannedSentence[] = "%s was banned by %s (%s).";
inline constexpr char kBannedWithoutReasonSentence[] = "%s was banned by %s.";

// The channel and the users in it.
inline constexpr char kChannelFormat[] = "1007 CHANNEL \"%s\"";
inline constexpr char kWhisperToFormat[] = "1010 WHISPER %s %.4x \"%s\"";
inline constexpr char kEmoteFormat[] = "1023 EMOTE %s %.4x \"%s\"";
inline constexpr char kWhisperFromFormat[] = "1004 WHISPER %s %.4x \"%s\"";
inline constexpr char kTalkFormat[] = "1005 TALK %s %.4x \"%s\"";
inline constexpr char kUserFlagsFormat[] = "1009 USER %s %.4x";
inline constexpr char kInfoFormat[] = "1018 INFO \"%s\"";
inline constexpr char kErrorFormat[] = "1019 ERROR \"%s\"";
// A message from the service to everyone on it.
inline constexpr char kBroadcastFormat[] = "1006 BROADCAST \"%s\"";
inline constexpr char kUniqueNameFormat[] = "\r\n2010 NAME %s";
inline constexpr char kLeaveFormat[] = "1003 LEAVE %s %.4x";
inline constexpr char kUserFormat[] = "1001 USER %s %.4x [%s]";
inline constexpr char kJoinFormat[] = "1002 JOIN %s %.4x [%s]";

// Sent while the bot is logged in, every anti-idle period: by default this
// many seconds.
inline constexpr char kAntiIdleLine[] = "2000 NULL";
inline constexpr int kAntiIdleSeconds = 120;
// How long a connection may take to log in before it is closed.
inline constexpr int kLoginTimeoutSeconds = 60;

} // namespace robotenv
