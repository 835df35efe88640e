#include "commands/operator/events.h"

namespace robotenv {

// The list is sorted by label when it is filled; this order is the order in
// which the entries are added, which the debug log shows with their codes.
const std::array<OperatorEvent, 15> kOperatorEvents = {{
    {"Ban", 140, "NAME ACTOR [REASON]", BanEvent},
    {"Change state", 147, "NAME FLAGS", ChangeStateEvent},
    {"Channel", 142, "CHANNEL", ChannelEvent},
    {"Emote", 144, "NAME FLAGS TEXT", EmoteEvent},
    {"Error", 149, "TEXT", ErrorEvent},
    {"Information", 148, "TEXT", InformationEvent},
    {"Join", 153, "NAME FLAGS ICON", JoinEvent},
    {"Kick", 139, "NAME ACTOR [REASON]", KickEvent},
    {"Leave", 151, "NAME", LeaveEvent},
    {"Raw", 255, "LINE", RawEvent},
    {"Time", 9, "", TimeEvent},
    {"Unban", 141, "NAME ACTOR", UnbanEvent},
    {"User count", 7, "", UserCountEvent},
    {"Talk", kTalkEventCode, "NAME FLAGS TEXT", TalkEvent},
    {"Whisper", 145, "NAME FLAGS TEXT", WhisperEvent},
}};

const OperatorEvent* FindOperatorEvent(int code) {
    for (const OperatorEvent& row : kOperatorEvents)
        if (row.code == code)
            return &row;
    return nullptr;
}

} // namespace robotenv
