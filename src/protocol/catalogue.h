// The protocol lines the server composes, as printf templates indexed by event
// identifier. No template ends in a line end; Transmit adds it.
#pragma once

namespace robotenv {

enum EventId : int {
    EID_WHOIS = 0,
    EID_WHOAMI,
    EID_IGNORE,
    EID_UNIGNORE,
    EID_AWAY,
    EID_DND,
    EID_WHO,
    EID_USERS,
    EID_STATS,
    EID_TIME,
    EID_DES,
    EID_KICK,
    EID_BAN,
    EID_UNBAN,
    EID_CHANNELJOIN,
    EID_WHISPEROUT,
    EID_EMOTE,
    EID_WHISPER,
    EID_TALK,
    EID_USERFLAGS,
    EID_INFO,
    EID_ERROR,
    EID_UNIQUENAME,
    EID_LEAVE,
    EID_USER,
    EID_JOIN,
    EID_COUNT,
    // A bot command code with no catalogue entry: re-enter the current channel.
    EID_RESIGN = 100,
};

// Operator event codes: CMD_TEXT marks an event built from the typed text from
// entry code - CMD_TEXT; CMD_RAW sends the typed text itself.
inline constexpr int CMD_TEXT = 128;
inline constexpr int CMD_RAW = 255;

extern const char* const szMessages[EID_COUNT];

inline constexpr const char* kAntiIdleLine = "2000 NULL";

} // namespace robotenv
