#include "session/window.h"

#include "protocol/catalogue.h"
#include "session/context.h"
#include "session/transmit.h"

namespace robotenv {

void EnableControls(Context& ctx, bool enable) {
    WindowHandles& h = ctx.hwnd;
    h.Edit->setEnabled(enable);
    h.CommandList->setEnabled(enable);
    h.bWhisperAlwaysWork->setEnabled(enable);
    h.UserList->setEnabled(enable);
    if (enable) {
        h.EventLog->setScrollWidth(160 * h.tmAveCharWidth);
    } else {
        h.UserList->clear();
        h.EventLog->setScrollWidth(0);
    }
}

void OnAntiIdleTimer(Context& ctx) {
    Transmit(ctx, szAntiidle);
}

bool ConfirmClose(Context& ctx) {
    if (ctx.sBot == INVALID_SOCKET || ctx.dialogs == nullptr)
        return true;
    return ctx.dialogs->askYesNo("There is an active bot connection.  Closing this server\n"
                                 "will disconnect the bot.  Do you wish to continue?",
                                 BoxIcon::Stop);
}

} // namespace robotenv
