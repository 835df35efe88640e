#include "commands/operator/events.h"

#include "commands/operator/fields.h"

#include <algorithm>

namespace robotenv {

// The list is sorted by label when it is filled; this order is the order in
// which the entries are added, which the debug log shows with their codes.
const std::array<OperatorEvent, 16> kOperatorEvents = {{
    {"Ban", 140, "NAME ACTOR [REASON]", NameFirst, BanEvent},
    {"Change state", 147, "NAME FLAGS", NameFirst, ChangeStateEvent},
    {"Channel", 142, "CHANNEL", SomeText, ChannelEvent},
    {"Emote", 144, "NAME FLAGS TEXT", NameFlagsAndText, EmoteEvent},
    {"Error", 149, "TEXT", AnyText, ErrorEvent},
    {"Information", 148, "TEXT", AnyText, InformationEvent, true},
    {"Join", 153, "NAME FLAGS ICON", NameFlagsAndIcon, JoinEvent},
    {"Kick", 139, "NAME ACTOR [REASON]", NameFirst, KickEvent},
    {"Leave", 151, "NAME", SomeText, LeaveEvent},
    {"Raw", 255, "LINE", AnyText, RawEvent},
    {"Time", 9, "", AnyText, TimeEvent},
    {"Unban", 141, "NAME ACTOR", NameFirst, UnbanEvent},
    {"User count", 7, "", AnyText, UserCountEvent},
    {"Talk", kTalkEventCode, "NAME FLAGS TEXT", NameFlagsAndText, TalkEvent},
    {"Whisper", 145, "NAME FLAGS TEXT", NameFlagsAndText, WhisperEvent},
    {"Broadcast", 150, "TEXT", AnyText, BroadcastEvent},
}};

const OperatorEvent* FindOperatorEvent(int code) {
    for (const OperatorEvent& row : kOperatorEvents)
        if (row.code == code)
            return &row;
    return nullptr;
}

const OperatorEvent& FirstChosenEvent() {
    return *std::find_if(kOperatorEvents.begin(), kOperatorEvents.end(),
                         [](const OperatorEvent& row) { return row.chosenFirst; });
}

} // namespace robotenv
