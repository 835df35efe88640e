/*
 * Logs the logged-in bot's completed line as "channel: <bot> text", with a debug note first when
 * debugging is on.
 */
#include "chat/bot_commands.h"

#include "shell/context.h"
#include "shell/format.h"
#include "shell/log.h"

namespace robotenv {

int HandleBotLoggedIn(Context& ctx, char* line) {
    if (ctx.bDebug)
        Log(ctx, "DEBUG: Line completed -- parsing");
    ctx.szBuffer = FormatLine("%s: <%s> %s", ctx.szChannel.c_str(), ctx.szBotName.c_str(), line);
    Log(ctx, ctx.szBuffer);
    return 1;
}

} // namespace robotenv
