#include "app/startup.h"

#include "session/connection.h"
#include "session/context.h"

namespace robotenv {

void ApplyOptions(Context& ctx, const Options& options) {
    ctx.bDebug = options.bDebug;
    ctx.szLoginScript = options.szLoginScript;
    ctx.nAntiIdleFreq = options.antiIdleSeconds * 1000;
    ctx.bindAddress = options.bindAddress;
}

bool StartListening(Context& ctx, int port) {
    ctx.sBot = INVALID_SOCKET;
    if (OpenPort(ctx, port) == 0)
        return false;
    ctx.fds_perm.add(ctx.sRemote);
    return true;
}

} // namespace robotenv
