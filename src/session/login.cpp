#include "session/login.h"

#include "core/format.h"
#include "protocol/catalogue.h"
#include "session/connection.h"
#include "session/context.h"
#include "session/log.h"
#include "session/roster.h"
#include "session/transmit.h"

#include <cstring>

namespace robotenv {

namespace {

inline constexpr std::size_t kMaxBotName = 15;

void TakeName(Context& ctx, char* line) {
    // A name longer than a bot name holds is cut to its first 15 characters.
    ctx.szBotName = Cut(line, kMaxBotName);
    Transmit(ctx, "Password:");
    ctx.nLoggedIn = BL_NEEDPASS;
    std::memset(line, 0, std::strlen(line));
}

void StartLoginScript(Context& ctx) {
    if (ctx.szLoginScript.empty())
        return;
    if (ctx.scripts == nullptr || !ctx.scripts->start(ctx.szLoginScript, 0)) {
        if (ctx.dialogs != nullptr)
            ctx.dialogs->inform("Unable to start login thread!", BoxIcon::Stop);
    }
}

void TakePassword(Context& ctx, char* line) {
    ctx.nLoggedIn = BL_LOGGEDIN;
    if (ctx.antiIdleTimer == nullptr || !ctx.antiIdleTimer->start(ctx.nAntiIdleFreq))
        LogF(ctx, "Unable to set timer -- disabling %s", szAntiidle);
    // The password is never compared, kept or logged.
    std::memset(line, 0, std::strlen(line));
    FormatLineTo(ctx.szBuffer, szMessages[EID_UNIQUENAME], ctx.szBotName.c_str());
    Transmit(ctx, ctx.szBuffer);
    const uint32_t a = ctx.structSockAddr.addr;
    LogF(ctx, "%d.%d.%d.%d logging in as %s...", Octet(a, 0), Octet(a, 1), Octet(a, 2), Octet(a, 3),
         ctx.szBotName.c_str());
    Channel(ctx, "Public Chat 1");
    StartLoginScript(ctx);
}

} // namespace

int ParseIncomingData(Context& ctx, char* line) {
    switch (ctx.nLoggedIn) {
    case BL_NEEDNAME:
        TakeName(ctx, line);
        break;
    case BL_NEEDPASS:
        TakePassword(ctx, line);
        break;
    case BL_LOGGEDIN:
        if (ctx.commands.botLine != nullptr)
            ctx.commands.botLine(ctx, line);
        break;
    default:
        if (ctx.dialogs != nullptr &&
            ctx.dialogs->askYesNo("Logged in variable corrupt!  Terminate connection?",
                                  BoxIcon::Stop))
            EndConsole(ctx);
        break;
    }
    return 1;
}

} // namespace robotenv
