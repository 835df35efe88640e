/*
 * Serves one bot connection at a time over the link's Net. openListener creates, binds and watches
 * the listening socket and reports the address and run settings. accept takes a connection, turns
 * it away when a bot is already connected, and otherwise prepares the console, watches the socket
 * and greets. onReadable hands data to receive. disconnect closes or resets the socket, resets the
 * login state and informs the verdict's observers and checks. The state lives in the shared Link,
 * Chat, Verdict and Services objects.
 */
#include "session/bot_session.h"

#include "core/format.h"
#include "session/chat.h"
#include "session/link.h"
#include "session/log.h"
#include "session/services.h"
#include "session/socket_errors.h"
#include "session/transmit.h"
#include "session/verdict.h"
#include "session/wire_seed.h"

#include <string>

namespace robotenv {

namespace {

constexpr uint32_t kLoopbackNetOrder = 0x0100007f; // 127.0.0.1 as it lies in memory

} // namespace

BotSession::BotSession(Link& link, Chat& chat, Verdict& verdict, Services& services)
    : link_(link), chat_(chat), verdict_(verdict), services_(services) {}

SettingsRecord BotSession::runSettings() const {
    // The flood limit is always filled in; the faults and the seed are filled in only when the
    // link has a fault layer.
    SettingsRecord settings;
    settings.flood = services_.floodLimit;
    if (link_.faults == nullptr)
        return settings;
    const WireFaults& faults = link_.faults->runFaults();
    // Faults appear in shape, lag, stall order, and absent ones are skipped.
    for (const std::optional<NetFault>* fault : {&faults.shape, &faults.lag, &faults.stall})
        if (*fault)
            settings.net.push_back(NetFaultText(**fault));
    settings.seed = link_.faults->seed();
    return settings;
}

uint32_t BotSession::shownAddress(uint32_t netOrderAddr) const {
    // A loopback peer is shown as the host's own address found in openListener; any other address
    // passes unchanged.
    return netOrderAddr == kLoopbackNetOrder ? link_.hostAddress : netOrderAddr;
}

// The lines each readiness report of the listener or the bot begins with.
void BotSession::logReadiness() {
    if (!chat_.debug())
        return;
    if (link_.connected())
        Log(chat_, "DEBUG: Incoming connection is on list of sockets-to-check");
    Log(chat_, "DEBUG: select() indicated data");
}

void BotSession::logLocalAddress() {
    LogF(chat_, "Local address is %s", AddressText(link_.hostAddress).c_str());
}

void LogConnectionClosed(Chat& chat, const Link& link, std::string_view why) {
    LogF(chat, "Connection from %s closed: %.*s", AddressText(link.botAddress.addr).c_str(),
         static_cast<int>(why.size()), why.data());
}

void BotSession::accept() {
    logReadiness();
    if (chat_.debug())
        Log(chat_, "DEBUG: Accepting socket...");
    SockAddrIn peer;
    Socket s = link_.net->accept(link_.listenSocket, peer);
    // A failed accept is reported, and the connection already held, if any, is kept.
    if (s == INVALID_SOCKET) {
        ReportSocketError(link_, "accept socket");
        return;
    }
    if (link_.connected()) {
        // One bot at a time: a newcomer is turned away as soon as it comes.
        link_.net->close(s);
        // The newcomer is logged through shownAddress, so a loopback one shows as the host
        // address.
        LogF(chat_, "Connection from %s turned away: a bot is already connected",
             AddressText(shownAddress(peer.addr)).c_str());
        return;
    }
    link_.botSocket = s;
    link_.botAddress = peer;
    // Replaced after the copy, so every later log of this bot uses the shown address.
    link_.botAddress.addr = shownAddress(peer.addr);
    link_.echo = 1;
    // connected runs before greet: it watches the socket and resets the receive buffer and the
    // login state before the greeting is transmitted.
    connected();
    greet();
    if (chat_.debug())
        LogF(chat_, "DEBUG: Socket %d (bot) added to the watched sockets", s);
}

void BotSession::onReadable() {
    logReadiness();
    if (chat_.debug())
        Log(chat_, "DEBUG: Receiving data...");
    int received = 0;
    receive(link_.botSocket, link_.receiveBuffer, received);
}

bool BotSession::openListener(int port) {
    Net& net = *link_.net;
    // Each failure below reports its step and returns false; the listen socket is left as created.
    link_.listenSocket = net.socketTcp();
    if (link_.listenSocket == INVALID_SOCKET) {
        ReportSocketError(link_, "create socket");
        return false;
    }
    std::string host;
    if (net.getHostName(host) == SOCKET_ERROR) {
        ReportSocketError(link_, "gethostname()");
        return false;
    }
    uint32_t address = 0;
    if (host.find_first_not_of("0123456789.") == std::string::npos) {
        address = ParseDottedQuad(host);
    } else if (!net.resolve(host, address)) {
        ReportSocketError(link_, "get local host IP address");
        return false;
    }
    link_.hostAddress = address;
    // On a port the system chooses, the first line names it, for whoever
    // started the server to tell its bot.
    if (port != 0)
        logLocalAddress();
    // Reported as the listened address unless port 0 makes the bound address known below.
    uint32_t listenedAddress = link_.bindAddress;
    SockAddrIn any;
    any.port = static_cast<uint16_t>(port);
    any.addr = link_.bindAddress;
    if (net.bind(link_.listenSocket, any) == SOCKET_ERROR) {
        ReportSocketError(link_, "bind");
        return false;
    }
    // As many waiting connections as the system keeps: each is served or
    // turned away in its turn, none left with neither a byte nor a close.
    if (net.listen(link_.listenSocket, kSystemBacklog) == SOCKET_ERROR) {
        ReportSocketError(link_, "listen for connections");
        return false;
    }
    int listened = port;
    // With port 0, the bound port and address replace the requested ones for the chat, the
    // observers and the local-address line.
    if (port == 0) {
        SockAddrIn bound;
        if (net.boundAddress(link_.listenSocket, bound) == SOCKET_ERROR) {
            ReportSocketError(link_, "find the port listened on");
            return false;
        }
        LogF(chat_, "Listening on %s:%d", AddressText(bound.addr).c_str(), bound.port);
        listened = bound.port;
        listenedAddress = bound.addr;
        logLocalAddress();
    }
    chat_.setListeningPort(listened);
    // The listener is watched only after bind and listen succeed.
    net.watch(link_.listenSocket, {.readable = [this] { accept(); }});
    // Observers hear the listening address before the settings, and the wire seed is told last.
    verdict_.observers.listening({AddressText(listenedAddress), listened});
    verdict_.observers.settings(runSettings());
    // The run's own faults make their random choices from its start on.
    TellWireSeed(chat_, link_);
    return true;
}

// Prepares the console and the connection state for a newly accepted bot.
void BotSession::connected() {
    chat_.openConsole();
    chat_.setBotConnected(AddressText(link_.botAddress.addr));
    if (services_.commands.consoleOpened != nullptr)
        services_.commands.consoleOpened(chat_);
    chat_.setMultiChannel(true);
    link_.net->watch(
        link_.botSocket,
        {.readable = [this] { onReadable(); },
         .closed = [this] { disconnect(kBotDisconnected, Hangup::Close, EndedBy::Bot); }});
    // Every new connection begins by expecting the selector byte, with an empty receive buffer,
    // whatever the previous bot left.
    link_.loginState = LoginState::AwaitingSelector;
    link_.receiveBuffer.start = 0;
    link_.receiveBuffer.length = 0;
    chat_.setUserCount(1);
    // The login alarm is armed only when an alarm exists and the timeout is positive; otherwise no
    // alarm is set.
    if (link_.loginAlarm != nullptr && link_.loginTimeoutSeconds > 0)
        link_.loginAlarm->set(std::chrono::seconds(link_.loginTimeoutSeconds));
}

// Logs and sends "Connection from [a.b.c.d]".
void BotSession::greet() {
    const std::string greeting =
        FormatLine("Connection from [%s]", AddressText(link_.botAddress.addr).c_str());
    Log(chat_, greeting);
    verdict_.observers.connectionOpened({AddressText(link_.botAddress.addr)});
    Transmit(link_, greeting);
}

void BotSession::endUnloggedConnection() {
    // Does nothing once the bot has logged in or is gone, so an alarm that fires then has no
    // effect.
    if (link_.connected() && !link_.loggedIn())
        disconnect(FormatLine("no login in %d s", link_.loginTimeoutSeconds));
}

bool BotSession::leftUnasked(EndedBy by) const {
    // The server's own ends are asked for: by the scenario, a broken flood
    // limit (a failed check already), a missing login or selector byte.
    return by == EndedBy::Bot && ScenarioRuns(verdict_) && !verdict_.end.ended &&
           !verdict_.checks.awaitsClose();
}

void BotSession::disconnect(std::string_view reason, Hangup how, EndedBy by) {
    // Read before the reset below, since the anti-idle timer and the recorder concern only a bot
    // that had logged in.
    const bool wasLoggedIn = link_.loginState == LoginState::LoggedIn;
    if (link_.loginAlarm != nullptr)
        link_.loginAlarm->cancel();
    if (wasLoggedIn && link_.antiIdleTimer != nullptr)
        link_.antiIdleTimer->stop();
    // A Reset hangup aborts the connection through the Net instead of closing it.
    if (how == Hangup::Reset)
        link_.net->reset(link_.botSocket);
    else
        link_.net->close(link_.botSocket);
    link_.botSocket = INVALID_SOCKET;
    chat_.closeConsole();
    // botAddress is kept, so the closing line still names the peer.
    LogConnectionClosed(chat_, link_, reason);
    link_.loginState = LoginState::AwaitingSelector;
    chat_.setUserCount(0);
    verdict_.observers.connectionEnded({std::string(reason)});
    // An unasked leave is laid on the last script line run, or on robotenv when no script has run.
    if (leftUnasked(by))
        verdict_.checks.failUnaskedLeave(chat_,
                                         verdict_.end.lastScript.empty() ? std::string("robotenv")
                                                                         : verdict_.end.lastScript,
                                         verdict_.end.lastLine, reason);
    verdict_.checks.connectionEnded();
    // No answer can come any more.
    verdict_.checks.failWaiting(chat_, CheckEnd::BotGone, reason);
    if (wasLoggedIn && services_.recorder != nullptr)
        services_.recorder->botLeft();
}

} // namespace robotenv
