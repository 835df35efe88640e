#include "app/startup.h"

#include "session/connection.h"
#include "session/context.h"

namespace robotenv {

void ApplyOptions(Context& ctx, const Options& options) {
    ctx.debug = options.debug;
    ctx.loginScript = options.loginScript;
    ctx.antiIdlePeriodMs = options.antiIdleSeconds * 1000;
    ctx.bindAddress = options.bindAddress;
}

bool StartListening(Context& ctx, int port) {
    ctx.botSocket = INVALID_SOCKET;
    return OpenListener(ctx, port) != 0;
}

} // namespace robotenv
