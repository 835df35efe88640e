#include "link/transmit.h"

#include "link/socket_errors.h"
#include "shell/context.h"

#include <string>

namespace robotenv {

void Transmit(Context& ctx, std::string_view text) {
    // The line and its CR LF go out in one write: two small writes would wait
    // on the peer's delayed acknowledgement, and lines sent from different
    // places can never mix inside a line.
    std::string wire(text);
    if (ctx.nLoggedIn == BL_LOGGEDIN)
        wire += "\r\n";
    if (wire.empty())
        return;
    if (ctx.net == nullptr ||
        ctx.net->send(ctx.sBot, wire.data(), static_cast<int>(wire.size())) == SOCKET_ERROR)
        MessageError(ctx, "send");
}

} // namespace robotenv
