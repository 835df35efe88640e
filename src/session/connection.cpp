/*
 * Opens the listening socket and runs the single bot connection through its accept, greeting,
 * reading and end. OpenListener registers a callback that accepts. Accept either turns away a
 * second bot or stores the new socket, and OnBotConnected watches that socket for reads and for
 * its close. DisconnectBot undoes that state, then tells the checks the connection ended and fails
 * the checks still waiting. All state lives in the Context, which each callback captures by
 * reference, so the context must outlive the watched sockets.
 */
#include "session/connection.h"

#include "core/format.h"
#include "session/context.h"
#include "session/log.h"
#include "session/receive.h"
#include "session/socket_errors.h"
#include "session/transmit.h"

namespace robotenv {

namespace {

constexpr uint32_t kLoopbackNetOrder = 0x0100007f; // 127.0.0.1 as it lies in memory

// A bot on this host is shown with the host's own address.
void ReplaceLoopback(Context& ctx) {
    // Rewrites the stored address in place, so later log lines show the host's address too.
    if (ctx.botAddress.addr == kLoopbackNetOrder)
        ctx.botAddress.addr = ctx.hostAddress;
}

// The lines each readiness report of the listener or the bot begins with.
void LogReadiness(Context& ctx) {
    if (!ctx.debug)
        return;
    // Logged only while a bot socket exists.
    if (ctx.botSocket != INVALID_SOCKET)
        Log(ctx, "DEBUG: Incoming connection is on list of sockets-to-check");
    Log(ctx, "DEBUG: select() indicated data");
}

void LogLocalAddress(Context& ctx) {
    const uint32_t a = ctx.hostAddress;
    LogF(ctx, "Local address is %d.%d.%d.%d", Octet(a, 0), Octet(a, 1), Octet(a, 2), Octet(a, 3));
}

void Accept(Context& ctx) {
    if (ctx.debug)
        Log(ctx, "DEBUG: Accepting socket...");
    SockAddrIn peer;
    Socket s = ctx.net->accept(ctx.listenSocket, peer);
    if (s == INVALID_SOCKET) {
        ReportSocketError(ctx, "accept socket");
        return;
    }
    // Only one bot is served; the accepted socket is closed and nothing in the context changes.
    if (ctx.botSocket != INVALID_SOCKET) {
        // One bot at a time: a newcomer is turned away as soon as it comes.
        ctx.net->close(s);
        const uint32_t a = peer.addr == kLoopbackNetOrder ? ctx.hostAddress : peer.addr;
        LogF(ctx, "Connection from %d.%d.%d.%d turned away: a bot is already connected",
             Octet(a, 0), Octet(a, 1), Octet(a, 2), Octet(a, 3));
        return;
    }
    ctx.botSocket = s;
    ctx.botAddress = peer;
    // Echo is reset to 1 for every new bot.
    ctx.echo = 1;
    OnBotConnected(ctx);
    GreetBot(ctx);
    if (ctx.debug)
        LogF(ctx, "DEBUG: Socket %d (bot) added to the watched sockets", s);
}

void OnConnectionWaiting(Context& ctx) {
    LogReadiness(ctx);
    Accept(ctx);
}

void OnBotReadable(Context& ctx) {
    LogReadiness(ctx);
    if (ctx.debug)
        Log(ctx, "DEBUG: Receiving data...");
    int received = 0;
    ReceiveFromBot(ctx, ctx.botSocket, ctx.receiveBuffer, received);
}

} // namespace

// Returns 1 on success. Each failure is reported and returns 0, and the listening socket created
// before it is kept in the context.
int OpenListener(Context& ctx, int port) {
    Net& net = *ctx.net;
    ctx.listenSocket = net.socketTcp();
    if (ctx.listenSocket == INVALID_SOCKET) {
        ReportSocketError(ctx, "create socket");
        return 0;
    }
    std::string host;
    if (net.getHostName(host) == SOCKET_ERROR) {
        ReportSocketError(ctx, "gethostname()");
        return 0;
    }
    uint32_t address = 0;
    // A host name made only of digits and dots is parsed as an address without a lookup.
    if (host.find_first_not_of("0123456789.") == std::string::npos) {
        address = ParseDottedQuad(host);
    } else if (!net.resolve(host, address)) {
        ReportSocketError(ctx, "get local host IP address");
        return 0;
    }
    ctx.hostAddress = address;
    // On a port the system chooses, the first line names it, for whoever
    // started the server to tell its bot.
    if (port != 0)
        LogLocalAddress(ctx);
    SockAddrIn any;
    any.port = static_cast<uint16_t>(port);
    // Binds to the configured address; 0 listens on every interface.
    any.addr = ctx.bindAddress;
    if (net.bind(ctx.listenSocket, any) == SOCKET_ERROR) {
        ReportSocketError(ctx, "bind");
        return 0;
    }
    // Allows a backlog of 2 pending connections.
    if (net.listen(ctx.listenSocket, 2) == SOCKET_ERROR) {
        ReportSocketError(ctx, "listen for connections");
        return 0;
    }
    // With port 0 the port is known only after binding, so it is read back from the socket and
    // logged before the local address.
    if (port == 0) {
        SockAddrIn bound;
        if (net.boundAddress(ctx.listenSocket, bound) == SOCKET_ERROR) {
            ReportSocketError(ctx, "find the port listened on");
            return 0;
        }
        LogF(ctx, "Listening on %d.%d.%d.%d:%d", Octet(bound.addr, 0), Octet(bound.addr, 1),
             Octet(bound.addr, 2), Octet(bound.addr, 3), bound.port);
        LogLocalAddress(ctx);
    }
    // Only registered after bind and listen succeed.
    net.watch(ctx.listenSocket, {.readable = [&ctx] { OnConnectionWaiting(ctx); }});
    return 1;
}

void OnBotConnected(Context& ctx) {
    ctx.chat.openConsole();
    if (ctx.commands.consoleOpened != nullptr)
        ctx.commands.consoleOpened(ctx);
    ctx.chat.setMultiChannel(true);
    // A close seen on the socket goes through DisconnectBot with the plain disconnect reason.
    ctx.net->watch(ctx.botSocket, {.readable = [&ctx] { OnBotReadable(ctx); },
                                   .closed = [&ctx] { DisconnectBot(ctx, kBotDisconnected); }});
    // A fresh connection starts waiting for its selector byte, with an empty receive buffer.
    ctx.loginState = LoginState::AwaitingSelector;
    ctx.receiveBuffer.start = 0;
    ctx.receiveBuffer.length = 0;
    ctx.chat.setUserCount(1);
}

void GreetBot(Context& ctx) {
    ReplaceLoopback(ctx);
    const uint32_t a = ctx.botAddress.addr;
    const std::string greeting = FormatLine("Connection from [%d.%d.%d.%d]", Octet(a, 0),
                                            Octet(a, 1), Octet(a, 2), Octet(a, 3));
    Log(ctx, greeting);
    Transmit(ctx, greeting);
}

void DisconnectBot(Context& ctx, std::string_view reason) {
    // Read before the state is reset below, since the timer stop and the recorder call depend on
    // it.
    const bool wasLoggedIn = ctx.loginState == LoginState::LoggedIn;
    if (wasLoggedIn && ctx.antiIdleTimer != nullptr)
        ctx.antiIdleTimer->stop();
    ctx.net->close(ctx.botSocket);
    ctx.botSocket = INVALID_SOCKET;
    ctx.chat.closeConsole();
    ReplaceLoopback(ctx);
    const uint32_t a = ctx.botAddress.addr;
    LogF(ctx, "Connection from %d.%d.%d.%d closed: %.*s", Octet(a, 0), Octet(a, 1), Octet(a, 2),
         Octet(a, 3), static_cast<int>(reason.size()), reason.data());
    ctx.loginState = LoginState::AwaitingSelector;
    ctx.chat.setUserCount(0);
    // The close is recorded first, so a check awaiting it is decided and then spared by
    // failWaiting instead of failed.
    ctx.checks.connectionEnded();
    // No answer can come any more.
    ctx.checks.failWaiting(ctx, CheckEnd::BotGone, reason);
    // The recorder is told only about a bot that had logged in.
    if (wasLoggedIn && ctx.recorder != nullptr)
        ctx.recorder->botLeft();
}

} // namespace robotenv
