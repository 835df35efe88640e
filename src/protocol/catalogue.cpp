/*
 * Holds the protocol templates, one per EventId, in enumerator order.
 */
#include "protocol/catalogue.h"

namespace robotenv {

// Position is identity, so an entry must sit at its enumerator's index, and the array must have
// EID_COUNT entries. Multi-line entries join their lines with CR LF inside the template. The
// unique-name entry begins with a line end. %.4x prints at least four hex digits, zero-padded:
// 0x10 becomes 0010.
const char* const szMessages[EID_COUNT] = {
    "1018 INFO \"%s is logged in through a gateway,\"\r\n"
    "1018 INFO \"and is currently in channel \"%s\".\"",
    "1018 INFO \"You are %s, logged in through a gateway,\"\r\n"
    "1018 INFO \"and are currently in channel \"%s\".\"",
    "1018 INFO \"%s has been squelched.\"",
    "1018 INFO \"%s has been unsquelched.\"",
    "1018 INFO \"You are now marked as away.\"",
    "1018 INFO \"Do Not Disturb mode engaged.\"",
    "1018 INFO \"Users in channel %s:\"",
    "1018 INFO \"There are currently %d users online, in 1 channels and 0 games.\"",
    "1018 INFO \"%s's record:\"\r\n"
    "1018 INFO \"Normal: 0-0-0\"\r\n"
    "1018 INFO \"Ladder: 0-0-0\"",
    "1018 INFO \"Current system time: none\"",
    "1018 INFO \"%s is your new designated heir.\"",
    "1018 INFO \"%s was kicked out of the channel by %s (%s).\"",
    "1018 INFO \"%s was banned by %s (%s).\"",
    "1018 INFO \"%s was unbanned by %s.\"",
    "1007 CHANNEL \"%s\"",
    "1010 WHISPER %s %.4x \"%s\"",
    "1023 EMOTE %s %.4x \"%s\"",
    "1004 WHISPER %s %.4x \"%s\"",
    "1005 TALK %s %.4x \"%s\"",
    "1009 USER %s %.4x",
    "1018 INFO \"%s\"",
    "1019 ERROR \"%s\"",
    "\r\n2010 NAME %s",
    "1003 LEAVE %s %.4x",
    "1001 USER %s %.4x [%s]",
    "1002 JOIN %s %.4x [%s]",
};

} // namespace robotenv
