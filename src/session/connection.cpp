#include "session/connection.h"

#include "core/format.h"
#include "session/context.h"
#include "session/log.h"
#include "session/receive.h"
#include "session/socket_errors.h"
#include "session/transmit.h"
#include "session/window.h"

namespace robotenv {

namespace {

constexpr uint32_t kLoopbackNetOrder = 0x0100007f; // 127.0.0.1 as it lies in memory

// A bot on this host is shown with the host's own address.
void ReplaceLoopback(Context& ctx) {
    if (ctx.structSockAddr.addr == kLoopbackNetOrder)
        ctx.structSockAddr.addr = ctx.sin_addr;
}

void Accept(Context& ctx) {
    if (ctx.bDebug)
        Log(ctx, "DEBUG: Accepting socket...");
    SockAddrIn peer;
    Socket s = ctx.net->accept(ctx.sRemote, peer);
    if (s == INVALID_SOCKET) {
        MessageError(ctx, "accept socket");
        return;
    }
    if (ctx.sBot != INVALID_SOCKET) {
        // One bot at a time: a newcomer is turned away at once.
        ctx.net->close(s);
        return;
    }
    ctx.sBot = s;
    ctx.structSockAddr = peer;
    ctx.bEcho = 1;
    InitConsole(ctx);
    GreetBot(ctx);
    if (ctx.bDebug)
        LogF(ctx, "DEBUG: Socket %d (sBot) added to fds_perm", s);
}

} // namespace

bool SocketSet::contains(Socket s) const {
    for (int i = 0; i < count; ++i)
        if (sockets[static_cast<std::size_t>(i)] == s)
            return true;
    return false;
}

void SocketSet::add(Socket s) {
    if (!contains(s) && count < kCapacity)
        sockets[static_cast<std::size_t>(count++)] = s;
}

void SocketSet::remove(Socket s) {
    for (int i = 0; i < count; ++i) {
        if (sockets[static_cast<std::size_t>(i)] == s) {
            for (int j = i; j + 1 < count; ++j)
                sockets[static_cast<std::size_t>(j)] = sockets[static_cast<std::size_t>(j + 1)];
            --count;
            return;
        }
    }
}

int OpenPort(Context& ctx, int port) {
    Net& net = *ctx.net;
    ctx.sRemote = net.socketTcp();
    if (ctx.sRemote == INVALID_SOCKET) {
        MessageError(ctx, "create socket");
        return 0;
    }
    std::string host;
    if (net.getHostName(host) == SOCKET_ERROR) {
        MessageError(ctx, "gethostname()");
        return 0;
    }
    uint32_t address = 0;
    if (host.find_first_not_of("0123456789.") == std::string::npos) {
        address = ParseDottedQuad(host);
    } else if (!net.resolve(host, address)) {
        MessageError(ctx, "get local host IP address");
        return 0;
    }
    LogF(ctx, "Local address is %d.%d.%d.%d", Octet(address, 0), Octet(address, 1),
         Octet(address, 2), Octet(address, 3));
    ctx.sin_addr = address;
    SockAddrIn any;
    any.port = static_cast<uint16_t>(port);
    any.addr = ctx.bindAddress;
    if (net.bind(ctx.sRemote, any) == SOCKET_ERROR) {
        MessageError(ctx, "bind");
        return 0;
    }
    if (net.listen(ctx.sRemote, 2) == SOCKET_ERROR) {
        MessageError(ctx, "listen for connections");
        return 0;
    }
    return net.asyncSelect(ctx.sRemote, FD_ACCEPT | FD_CLOSE) ? 1 : 0;
}

void OnSocketReady(Context& ctx, Socket s, int event) {
    if (s == ctx.sBot && s != INVALID_SOCKET && event == FD_CLOSE) {
        EndConsole(ctx);
        return;
    }
    SocketSet working = ctx.fds_perm;
    if (ctx.bDebug && working.contains(ctx.sBot))
        Log(ctx, "DEBUG: Incoming connection is on list of sockets-to-check");
    bool readable[SocketSet::kCapacity] = {};
    int ready = ctx.net->pollReadable(working.sockets.data(), working.count, readable);
    if (ready <= 0)
        return;
    if (ctx.bDebug)
        Log(ctx, "DEBUG: select() indicated data");
    bool botReadable = false;
    bool listenerReadable = false;
    for (int i = 0; i < working.count; ++i) {
        if (!readable[i])
            continue;
        if (working.sockets[static_cast<std::size_t>(i)] == ctx.sBot)
            botReadable = true;
        if (working.sockets[static_cast<std::size_t>(i)] == ctx.sRemote)
            listenerReadable = true;
    }
    if (botReadable) {
        if (ctx.bDebug)
            Log(ctx, "DEBUG: Receiving data...");
        int received = 0;
        ReceiveData(ctx, ctx.sBot, ctx.structSocketBuf, received);
    }
    if (listenerReadable)
        Accept(ctx);
}

void InitConsole(Context& ctx) {
    EnableControls(ctx, true);
    if (ctx.commands.consoleOpened != nullptr)
        ctx.commands.consoleOpened(ctx);
    ctx.hwnd.bWhisperAlwaysWork->setChecked(true);
    ctx.net->asyncSelect(ctx.sBot, FD_READ | FD_CLOSE);
    ctx.net->asyncSelect(ctx.sRemote, FD_CLOSE);
    ctx.fds_perm.add(ctx.sBot);
    ctx.nLoggedIn = BL_NOTIN;
    ctx.structSocketBuf.nBufPos = 0;
    ctx.structSocketBuf.nBufLen = 0;
    ctx.nUsers = 1;
}

void GreetBot(Context& ctx) {
    ReplaceLoopback(ctx);
    const uint32_t a = ctx.structSockAddr.addr;
    FormatLineTo(ctx.szBuffer, "Connection from [%d.%d.%d.%d]", Octet(a, 0), Octet(a, 1),
                 Octet(a, 2), Octet(a, 3));
    Log(ctx, ctx.szBuffer);
    Transmit(ctx, ctx.szBuffer);
}

void EndConsole(Context& ctx) {
    if (ctx.nLoggedIn == BL_LOGGEDIN && ctx.antiIdleTimer != nullptr)
        ctx.antiIdleTimer->stop();
    ctx.net->close(ctx.sBot);
    ctx.fds_perm.remove(ctx.sBot);
    ctx.sBot = INVALID_SOCKET;
    EnableControls(ctx, false);
    ctx.net->asyncSelect(ctx.sRemote, FD_ACCEPT | FD_CLOSE);
    ctx.hwnd.CommandList->clear();
    ctx.hwnd.Edit->setText("");
    ReplaceLoopback(ctx);
    const uint32_t a = ctx.structSockAddr.addr;
    LogF(ctx, "Connection from %d.%d.%d.%d closed", Octet(a, 0), Octet(a, 1), Octet(a, 2),
         Octet(a, 3));
    ctx.nLoggedIn = BL_NOTIN;
    ctx.nUsers = 0;
}

} // namespace robotenv
