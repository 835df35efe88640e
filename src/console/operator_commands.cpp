/*
 * A fixed table of fifteen operator commands, each pairing the label shown in the command list
 * with the code it stands for.
 */
#include "console/operator_commands.h"

#include "chat/catalogue.h"

namespace robotenv {

// Three rows differ from the rest: Raw is CMD_RAW alone, while Time and User count are bare event
// ids without CMD_TEXT.
const std::array<OperatorCommand, 15> Commands = {{
    {"Ban", CMD_TEXT + EID_BAN},
    {"Change state", CMD_TEXT + EID_USERFLAGS},
    {"Channel", CMD_TEXT + EID_CHANNELJOIN},
    {"Emote", CMD_TEXT + EID_EMOTE},
    {"Error", CMD_TEXT + EID_ERROR},
    {"Information", CMD_TEXT + EID_INFO},
    {"Join", CMD_TEXT + EID_JOIN},
    {"Kick", CMD_TEXT + EID_KICK},
    {"Leave", CMD_TEXT + EID_LEAVE},
    {"Raw", CMD_RAW},
    {"Time", EID_TIME},
    {"Unban", CMD_TEXT + EID_UNBAN},
    {"User count", EID_USERS},
    {"Talk", CMD_TEXT + EID_TALK},
    {"Whisper", CMD_TEXT + EID_WHISPER},
}};

} // namespace robotenv
