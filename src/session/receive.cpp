#include "session/receive.h"

#include "session/connection.h"
#include "session/context.h"
#include "session/log.h"
#include "session/login.h"
#include "session/transmit.h"

#include <cstring>

namespace robotenv {

namespace {

// Applies the editing bytes to a chunk in place and returns how many bytes it
// retains. A zero byte ends the chunk: it and whatever follows it in the same
// receive are dropped, so the count of buffered bytes always equals the bytes
// held and no line ever carries a zero byte.
int EditChunk(Context& ctx, char* chunk, int length) {
    int kept = 0;
    for (int i = 0; i < length; ++i) {
        char c = chunk[i];
        if (c == '\0')
            break;
        switch (c) {
        case kErase:
            if (kept > 0)
                --kept;
            break;
        case kEchoToggle:
            ctx.bEcho = ctx.bEcho == 1 ? 0 : 1;
            break;
        case kLineKill:
            kept = 0;
            break;
        default:
            chunk[kept++] = c;
        }
    }
    return kept;
}

void ReportClosed(Context& ctx, int received, int error) {
    if (ctx.dialogs == nullptr)
        return;
    if (received == SOCKET_ERROR) {
        char text[64];
        std::snprintf(text, sizeof text, "Unable to recv: error code %d", error);
        ctx.dialogs->inform(text, BoxIcon::Warning);
    } else {
        ctx.dialogs->inform("Connection closed by foreign host.", BoxIcon::Warning);
    }
}

// The first chunk of a connection must begin with the selector byte; it is
// answered with the banner and discarded whole.
int AcceptSelector(Context& ctx, SocketBuf& buf, int kept, int received) {
    if (kept == 0 || buf.szBuf[buf.nBufPos] != kSelectorByte) {
        EndConsole(ctx);
        return 0;
    }
    if (ctx.bDebug) {
        // The first four bytes of the buffer, each taken as a signed value.
        const auto b = [&](int i) {
            return static_cast<unsigned>(static_cast<int>(static_cast<signed char>(buf.szBuf[i])));
        };
        unsigned value = (b(0) << 24) | (b(1) << 16) | (b(2) << 8) | b(3);
        LogF(ctx, "DEBUG: szString = %.8x;nLen = %d", value, received);
        Log(ctx, "DEBUG: Sending login banner...");
    }
    Transmit(ctx, szLoginBanner);
    ctx.nLoggedIn = BL_NEEDNAME;
    buf.nBufPos = 0;
    buf.nBufLen = 0;
    return 1;
}

} // namespace

int ReceiveData(Context& ctx, Socket s, SocketBuf& buf, int& received) {
    int space = SocketBuf::kSize - buf.nBufPos - buf.nBufLen;
    if (space == 0) {
        std::memmove(buf.szBuf.data(), buf.szBuf.data() + buf.nBufPos,
                     static_cast<std::size_t>(buf.nBufLen));
        buf.nBufPos = 0;
        space = SocketBuf::kSize - buf.nBufLen;
    }
    char* chunk = buf.szBuf.data() + buf.nBufPos + buf.nBufLen;
    // A full buffer receives nothing, which ends the connection as a close does.
    received = space > 0 ? ctx.net->recv(s, chunk, space) : 0;
    int error = received == SOCKET_ERROR ? ctx.net->lastError() : 0;
    if (received <= 0) {
        EndConsole(ctx);
        ReportClosed(ctx, received, error);
        return 0;
    }

    int kept = EditChunk(ctx, chunk, received);
    buf.nBufLen += kept;
    if (ctx.bEcho != 0 && kept > 0)
        ctx.net->send(s, chunk, kept); // a failed echo is ignored

    if (ctx.nLoggedIn == BL_NOTIN)
        return AcceptSelector(ctx, buf, kept, received);

    while (buf.nBufLen > 0) {
        char* start = buf.szBuf.data() + buf.nBufPos;
        auto* lf =
            static_cast<char*>(std::memchr(start, '\n', static_cast<std::size_t>(buf.nBufLen)));
        if (lf == nullptr)
            break;
        int length = static_cast<int>(lf - start);
        *lf = '\0';
        if (length > 0 && lf[-1] == '\r')
            lf[-1] = '\0';
        buf.nBufPos += length + 1;
        buf.nBufLen -= length + 1;
        if (ctx.bDebug && ctx.nLoggedIn != BL_NEEDPASS)
            LogF(ctx, "DEBUG: ParseIncomingData (%s, %d)", start, received);
        if (ParseIncomingData(ctx, start) == 0)
            return 0;
        // The line may have ended the connection; what follows it is not read.
        if (ctx.sBot != s)
            return 0;
    }
    if (buf.nBufLen == 0)
        buf.nBufPos = 0;
    return 1;
}

} // namespace robotenv
