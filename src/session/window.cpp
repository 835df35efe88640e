/*
 * Hooks for the main window: the anti-idle tick sends a fixed line to the bot, and closing asks
 * for confirmation only while a bot socket is open.
 */
#include "session/window.h"

#include "protocol/line_formats.h"
#include "session/context.h"
#include "session/transmit.h"

namespace robotenv {

void OnAntiIdleTimer(Context& ctx) {
    Transmit(ctx, kAntiIdleLine);
}

bool ConfirmClose(Context& ctx) {
    if (ctx.botSocket == INVALID_SOCKET || ctx.dialogs == nullptr)
        return true;
    return ctx.dialogs->askYesNo("There is an active bot connection.  Closing this server\n"
                                 "will disconnect the bot.  Do you wish to continue?",
                                 BoxIcon::Stop);
}

} // namespace robotenv
