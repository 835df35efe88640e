#include "session/login.h"

#include "core/format.h"
#include "protocol/lines.h"
#include "session/connection.h"
#include "session/context.h"
#include "session/log.h"
#include "session/roster.h"
#include "session/transmit.h"

#include <cstring>

namespace robotenv {

namespace {

void TakeName(Context& ctx, char* line) {
    // A name longer than a bot name holds is cut to its first 15 characters.
    ctx.chat.setBotName(Cut(line, kMaxUserName));
    Transmit(ctx, "Password:");
    ctx.loginState = LoginState::NeedPassword;
    std::memset(line, 0, std::strlen(line));
}

void StartLoginScript(Context& ctx) {
    if (ctx.loginScript.empty())
        return;
    if (ctx.scripts == nullptr || !ctx.scripts->start(ctx.loginScript, 0)) {
        constexpr const char* kText = "Unable to start login thread!";
        ctx.scriptErrors.add({ctx.loginScript, 0, kText, kText, ScriptFault::State});
        if (ctx.dialogs != nullptr)
            ctx.dialogs->inform(kText, BoxIcon::Stop);
    }
}

void TakePassword(Context& ctx, char* line) {
    ctx.loginState = LoginState::LoggedIn;
    if (ctx.antiIdleTimer == nullptr || !ctx.antiIdleTimer->start(ctx.antiIdlePeriodMs))
        LogF(ctx, "Unable to set timer -- disabling %s", kAntiIdleLine);
    // The password is never compared, kept or logged.
    std::memset(line, 0, std::strlen(line));
    Transmit(ctx, UniqueNameLine(ctx.chat.botName().c_str()));
    const uint32_t a = ctx.botAddress.addr;
    LogF(ctx, "%d.%d.%d.%d logging in as %s...", Octet(a, 0), Octet(a, 1), Octet(a, 2), Octet(a, 3),
         ctx.chat.botName().c_str());
    Channel(ctx, "Public Chat 1");
    // Before the login script starts: its own awaits of a login count this one.
    ctx.checks.loggedIn();
    if (ctx.recorder != nullptr)
        ctx.recorder->botLoggedIn();
    StartLoginScript(ctx);
}

} // namespace

int HandleBotLine(Context& ctx, char* line) {
    switch (ctx.loginState) {
    case LoginState::NeedName:
        TakeName(ctx, line);
        break;
    case LoginState::NeedPassword:
        TakePassword(ctx, line);
        break;
    case LoginState::LoggedIn:
        if (ctx.commands.botLine != nullptr)
            ctx.commands.botLine(ctx, line);
        break;
    case LoginState::AwaitingSelector:
        // The selector's chunk is never read as lines.
        break;
    }
    return 1;
}

int PasswordLine(LoginState state) {
    switch (state) {
    case LoginState::NeedName:
        return 1;
    case LoginState::NeedPassword:
        return 0;
    case LoginState::LoggedIn:
    case LoginState::AwaitingSelector:
        break;
    }
    return -1;
}

} // namespace robotenv
