/*
 * Lists the command-list rows, each a label with the code it carries, and loads them into the
 * console's combo box in table order. A failed add or a failed attach of a code is reported
 * through the dialogs when there are any, and the loop goes on to the next row. With debug on,
 * each row is logged with the position the add returned and 1 or 0 for the attach.
 */
#include "commands/operator/operator_commands.h"

#include "protocol/catalogue.h"
#include "session/context.h"
#include "session/log.h"

namespace robotenv {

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

void FillCommandList(Context& ctx) {
    ComboBox* list = ctx.controls.commandList;
    for (const OperatorCommand& row : Commands) {
        int pos = list->addString(row.szString);
        if (pos < 0 && ctx.dialogs != nullptr)
            ctx.dialogs->inform("Unable to load commands into list box", BoxIcon::None);
        // The position is passed on just as the add returned it, even when it was negative.
        bool attached = list->setItemData(pos, row.nCode);
        if (!attached && ctx.dialogs != nullptr)
            ctx.dialogs->inform("Unable to set associated values for commands", BoxIcon::None);
        if (ctx.debug)
            LogF(ctx, "DEBUG: Adding \"%s\" (code %d); returned %d and %d", row.szString, row.nCode,
                 pos, attached ? 1 : 0);
    }
    // Picks the entry at index 5 as the first selection.
    list->setCurSel(5);
}

} // namespace robotenv
