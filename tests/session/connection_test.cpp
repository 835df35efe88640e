/*
 * Tests the session's handling of the bot's connection against fake sockets: how a peer is shown
 * in the greeting and the log, turning a second bot away, taking a waiting one after the first
 * leaves, teardown on close, the login alarm, opening the listener and socket error texts. A World
 * bundles the fakes with the session, and a FakeBot connects from a given address, logs in, sends,
 * and reads what it was sent. The fake's report calls deliver readiness and close events, and each
 * test then reads link state, sent text, dialog boxes and log lines.
 */
#include "session/socket_errors.h"
#include "support/fakes.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <netdb.h>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace robotenv::test {
namespace {

constexpr uint32_t kLoopback = 0x0100007f; // 127.0.0.1
constexpr uint32_t kRemote = 0x0501a8c0;   // 192.168.1.5
constexpr uint32_t kNewcomer = 0x0902a8c0; // 192.168.2.9
constexpr Socket kFirstSocket = 10;        // the fake's first connection

struct AddressCase {
    uint32_t peer;
    const char* shown;
};

// Lets gtest print a case as its shown address in its messages.
void PrintTo(const AddressCase& c, std::ostream* os) {
    *os << c.shown;
}

class ShownAddress : public ::testing::TestWithParam<AddressCase> {};

TEST_P(ShownAddress, InGreetingLoginAndCloseLines) {
    World w;
    FakeBot bot(w, GetParam().peer);
    const std::string shown = GetParam().shown;
    // The greeting sent to the bot puts the address in brackets; the login and close log lines do
    // not.
    EXPECT_EQ(bot.take(), "Connection from [" + shown + "]");
    bot.logIn();
    EXPECT_NE(std::find(w.log().begin(), w.log().end(), shown + " logging in as Tester..."),
              w.log().end());
    w.net.peers[bot.socket].closedByPeer = true;
    w.net.reportClosed(bot.socket);
    EXPECT_EQ(w.log().back(), "Connection from " + shown + " closed: the bot disconnected");
}

// A bot on this host is shown with the host's address (10.0.0.10 here).
INSTANTIATE_TEST_SUITE_P(Connection, ShownAddress,
                         ::testing::Values(AddressCase{kLoopback, "10.0.0.10"},
                                           AddressCase{kRemote, "192.168.1.5"}));

TEST(Connection, SecondBotIsTurnedAwayAsSoonAsItConnects) {
    World w;
    FakeBot bot(w, kRemote);
    bot.take();
    // Once the listener is reported readable the newcomer is accepted and closed by the session
    // with nothing sent, while the bot keeps its socket and is sent nothing about it.
    Socket newcomer = w.net.connect(kNewcomer);
    w.net.reportReadable(FakeNet::kListener);
    EXPECT_TRUE(w.net.peers[newcomer].closedByUs);
    EXPECT_EQ(w.net.peers[newcomer].sent, "");
    EXPECT_EQ(w.link.botSocket, bot.socket);
    EXPECT_EQ(bot.take(), "");
    EXPECT_EQ(w.log().back(), "Connection from 192.168.2.9 turned away: a bot is already connected");

    // A byte from the first bot still advances its login afterwards.
    bot.send("\x03");
    EXPECT_EQ(w.link.loginState, LoginState::NeedName) << "the bot is served as before";

    w.net.peers[bot.socket].closedByPeer = true;
    w.net.reportClosed(bot.socket);
    EXPECT_EQ(w.log().back(), "Connection from 192.168.1.5 closed: the bot disconnected");
}

TEST(Connection, WaitingConnectionBecomesTheNextBotAfterTheFirstLeaves) {
    World w;
    FakeBot first(w, kRemote);
    first.send("\x03\x04");
    first.send("One\r\n");
    // Multi-channel is switched off so the checks after the accept can show that taking the next
    // connection turns it back on.
    w.chat.setMultiChannel(false);
    // It connects as the first leaves: the first's close is reported before it.
    Socket second = w.net.connect(kNewcomer);

    w.net.peers[first.socket].closedByPeer = true;
    w.net.reportClosed(first.socket);
    // The listener is reported readable only after the close, so the waiting connection is
    // accepted with no bot in place and becomes the bot.
    w.net.reportReadable(w.link.listenSocket);

    // Taking it resets what the first bot's session changed, from the login state and receive
    // buffer to the chat's users and multi-channel flag, and opens the console.
    EXPECT_EQ(w.link.botSocket, second);
    EXPECT_EQ(w.net.peers[second].sent, "Connection from [192.168.2.9]");
    EXPECT_EQ(w.link.echo, 1);
    EXPECT_EQ(w.link.loginState, LoginState::AwaitingSelector);
    EXPECT_EQ(w.link.receiveBuffer.length, 0);
    EXPECT_EQ(w.chat.userCount(), 1);
    EXPECT_TRUE(w.chat.multiChannel());
    EXPECT_TRUE(w.view.consoleOpen);

    w.net.push(second, "\x03");
    w.net.reportReadable(second);
    EXPECT_EQ(w.link.loginState, LoginState::NeedName) << "its bytes are received";
    w.net.reportClosed(second);
    EXPECT_EQ(w.link.botSocket, INVALID_SOCKET) << "its close ends it";
}

TEST(Connection, BotsCloseTearsTheConsoleDownWithoutAMessage) {
    World w;
    FakeBot bot(w, kRemote);
    bot.logIn();
    w.net.peers[bot.socket].closedByPeer = true;
    w.net.reportClosed(bot.socket);

    // A close by the bot shows no dialog box; the session still closes its side, stops watching
    // that socket and keeps watching the listener for the next bot.
    EXPECT_TRUE(w.dialogs.boxes.empty());
    EXPECT_TRUE(w.net.peers[bot.socket].closedByUs);
    EXPECT_EQ(w.link.botSocket, INVALID_SOCKET);
    EXPECT_FALSE(w.net.watching(bot.socket));
    EXPECT_TRUE(w.net.watching(w.link.listenSocket));
    EXPECT_EQ(w.link.loginState, LoginState::AwaitingSelector);
    EXPECT_EQ(w.chat.userCount(), 0);
    EXPECT_FALSE(w.view.consoleOpen);
    EXPECT_TRUE(w.userLines().empty());
}

TEST(Connection, AntiIdleTimerIsStoppedOnlyForALoggedInBot) {
    // The timer's stop is counted once for a bot that had logged in and not at all otherwise, and
    // the timer is left not running in both cases.
    for (bool loggedIn : {false, true}) {
        World w;
        FakeBot bot(w);
        if (loggedIn)
            bot.logIn();
        w.net.reportClosed(bot.socket);
        EXPECT_EQ(w.timer.stops, loggedIn ? 1 : 0) << "logged in: " << loggedIn;
        EXPECT_FALSE(w.timer.running);
    }
}

// Under -debug each readiness report is logged as it comes, before what it
// leads to.
TEST(Connection, ReadinessReportsAreLoggedUnderDebug) {
    const struct {
        const char* what;
        bool botConnected; // as 192.168.1.5, on the fake's first socket, 10
        void (*report)(World& w);
        std::vector<std::string> lines;
    } cases[] = {
        {"a bot connects",
         false,
         [](World& w) {
             w.net.connect(kRemote);
             w.net.reportReadable(FakeNet::kListener);
         },
         {"DEBUG: select() indicated data", "DEBUG: Accepting socket...",
          "Connection from [192.168.1.5]", "DEBUG: Socket 10 (bot) added to the watched sockets"}},
        {"the bot's bytes",
         true,
         [](World& w) {
             // Pushing bytes alone is not enough; the socket must be reported readable before the
             // session reads them.
             w.net.push(kFirstSocket, "\x03");
             w.net.reportReadable(kFirstSocket);
         },
         {"DEBUG: Incoming connection is on list of sockets-to-check",
          "DEBUG: select() indicated data", "DEBUG: Receiving data...",
          "DEBUG: szString = 03000000;nLen = 1", "DEBUG: Sending login banner..."}},
        {"a newcomer while the bot is connected",
         true,
         [](World& w) {
             w.net.connect(kNewcomer);
             w.net.reportReadable(FakeNet::kListener);
         },
         {"DEBUG: Incoming connection is on list of sockets-to-check",
          "DEBUG: select() indicated data", "DEBUG: Accepting socket...",
          "Connection from 192.168.2.9 turned away: a bot is already connected"}},
        {"the bot's close",
         true,
         [](World& w) { w.net.reportClosed(kFirstSocket); },
         {"Connection from 192.168.1.5 closed: the bot disconnected"}},
    };
    for (const auto& c : cases) {
        World w;
        // The listener is opened, and any bot connected, before debug is switched on, so only the
        // report's own lines are compared.
        ASSERT_TRUE(w.session.openListener());
        std::optional<FakeBot> bot;
        if (c.botConnected)
            bot.emplace(w, kRemote);
        w.chat.setDebug(1);
        const std::size_t before = w.log().size();
        c.report(w);
        // The filling of the console's command list is logged in between.
        std::vector<std::string> lines;
        // Starting at before skips every line logged ahead of the report.
        for (std::size_t i = before; i < w.log().size(); ++i)
            if (w.log()[i].rfind("DEBUG: Adding ", 0) != 0)
                lines.push_back(w.log()[i]);
        EXPECT_EQ(lines, c.lines) << c.what;
    }
}

// The login alarm closes a connection that has not logged in in its time,
// and only such a one; with no time set it is never set.
TEST(LoginTime, AConnectionNotLoggedInWhenTheAlarmRingsIsClosedWithTheReason) {
    struct Case {
        int seconds;
        bool logsIn;
        std::optional<std::int64_t> ringsAtMs;
        bool closed;
    };
    // With 0 seconds no alarm is set and ringsAt stays empty; only the first case closes, so the
    // 60 s text checked below fits it alone.
    const Case cases[] = {{60, false, 60000, true}, {5, true, 5000, false}, {0, false, {}, false}};
    for (const Case& c : cases) {
        World w;
        FakeClock clock;
        clock.ms = 0;
        // The alarm reads the fake clock, set to 0, so ringsAt is the seconds times 1000, e.g. 60
        // s gives 60000.
        FakeAlarm alarm{clock};
        w.link.loginAlarm = &alarm;
        w.link.loginTimeoutSeconds = c.seconds;
        FakeBot bot(w, kRemote);
        EXPECT_EQ(alarm.ringsAt, c.ringsAtMs) << c.seconds;
        if (c.logsIn)
            bot.logIn();
        // Ringing calls endUnloggedConnection, which closes the connection only if it has not
        // logged in.
        alarm.ringUntil({}, [&] { w.session.endUnloggedConnection(); });
        EXPECT_EQ(w.link.connected(), !c.closed) << c.seconds;
        EXPECT_EQ(w.log().back() == "Connection from 192.168.1.5 closed: no login in 60 s", c.closed)
            << w.log().back();
    }
}

TEST(OpenListener, DottedHostNameIsTakenWithoutALookup) {
    World w;
    w.net.hostName = "192.168.7.9";
    ASSERT_TRUE(w.session.openListener());
    EXPECT_EQ(w.log().back(), "Local address is 192.168.7.9");
    // The dotted name is held in the same byte order as kRemote and the other constants above.
    EXPECT_EQ(w.link.hostAddress, 0x0907a8c0u);
    EXPECT_TRUE(w.net.watching(FakeNet::kListener));
}

TEST(OpenListener, OtherHostNameIsResolved) {
    World w;
    ASSERT_TRUE(w.session.openListener());
    // The fake resolves its default host name to 10.0.0.10.
    EXPECT_EQ(w.log().back(), "Local address is 10.0.0.10");
}

TEST(OpenListener, OnPortZeroTheFirstLineNamesThePortTheSystemChose) {
    World w;
    // With port 0 the listening line, giving 50123, the port the fake reports as chosen, comes
    // before the address line.
    ASSERT_TRUE(w.session.openListener(0));
    EXPECT_EQ(w.logLines(), (std::vector<std::string>{"Listening on 127.0.0.1:50123",
                                                 "Local address is 10.0.0.10"}));
}

TEST(OpenListener, BindFailureIsShownAndFails) {
    World w;
    w.net.bindFails = true;
    w.net.error = EADDRINUSE;
    EXPECT_FALSE(w.session.openListener());
    ASSERT_EQ(w.dialogs.boxes.size(), 1u);
    // An error outside the table gets its number and the system's description.
    EXPECT_EQ(w.dialogs.boxes[0].text, "Unable to bind: error code " + std::to_string(EADDRINUSE) +
                                           " (Address already in use)");
    EXPECT_EQ(w.dialogs.boxes[0].icon, BoxIcon::None);
}

struct ErrorCase {
    int error;
    const char* text;
};

// Prints only the errno number when gtest shows a case, not its long text.
void PrintTo(const ErrorCase& c, std::ostream* os) {
    *os << "errno " << c.error;
}

class SocketErrorText : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(SocketErrorText, NamesTheActionAndTheError) {
    World w;
    w.net.error = GetParam().error;
    // ReportSocketError returns 1 and shows a single dialog box whose text starts "Unable to " and
    // the action named.
    EXPECT_EQ(ReportSocketError(w.link, "send"), 1);
    ASSERT_EQ(w.dialogs.boxes.size(), 1u);
    EXPECT_EQ(w.dialogs.boxes[0].text, std::string("Unable to send: ") + GetParam().text);
}

// The listed errors have fixed texts, with EMFILE and ENFILE sharing one; the rest fall back to
// their number and description.
INSTANTIATE_TEST_SUITE_P(
    ReportSocketError, SocketErrorText,
    ::testing::Values(
        ErrorCase{ENETDOWN, "The network subsystem or the associated service provider has failed."},
        ErrorCase{EAFNOSUPPORT, "The specified address family is not supported."},
        ErrorCase{EMFILE, "No more socket descriptors are available."},
        ErrorCase{ENFILE, "No more socket descriptors are available."},
        ErrorCase{ENOBUFS, "No buffer space is available. The socket cannot be created."},
        ErrorCase{EPROTONOSUPPORT, "The specified protocol is not supported."},
        ErrorCase{EPROTOTYPE, "The specified protocol is the wrong type for this socket."},
        ErrorCase{ESOCKTNOSUPPORT,
                  "The specified socket type is not supported in this address family."},
        // Any other error shows the system's description after its number.
        ErrorCase{EPIPE, "error code 32 (Broken pipe)"},
        ErrorCase{EADDRNOTAVAIL, "error code 99 (Cannot assign requested address)"},
        ErrorCase{EAI_NONAME, "error code -2 (Name or service not known)"},
        // No error at all has no description to show.
        ErrorCase{0, "error code 0"},
        // A number of the table itself is no error of this platform.
        ErrorCase{10050, "error code 10050 (Unknown error 10050)"}));

} // namespace
} // namespace robotenv::test
