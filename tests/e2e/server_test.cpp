/*
 * End-to-end tests of the server process outside scripts. They cover the greeting and login, the
 * ways a connection ends (the bot's close or reset, an over-long line, a missing login), turning
 * away further connections while one bot is served, operator input on standard input, signals, the
 * listening port and command-line options. Tests on the Running fixture share its started server,
 * port and shown address. The other tests start their own ServerProcess and check its log lines,
 * standard error and exit code.
 */
#include "e2e/running.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <ostream>
#include <regex>

#include <csignal>

namespace robotenv::e2e {
namespace {

// No byte, not even a line end, may follow the greeting within 300 ms, and the log shows the
// address in brackets.
TEST_F(Running, GreetingHasNoLineEnd) {
    ASSERT_FALSE(address.empty());
    BotClient bot;
    greet(bot);
    EXPECT_EQ(bot.readFor(Ms{300}), "");
    EXPECT_EQ(server.readLine(), "Connection from [" + address + "]");
}

TEST_F(Running, LoginRoadIsLoggedAndClosedWithoutAMessage) {
    BotClient bot;
    logIn(bot);
    // The logging-in line is followed directly by the join line, with nothing in between.
    EXPECT_TRUE(server.waitForLine(address + " logging in as Tester..."));
    EXPECT_EQ(server.readLine(), "Tester joined channel: Public Chat 1");

    bot.close();
    // An orderly close is logged with its reason, and nothing goes to standard error.
    EXPECT_EQ(server.readLine(), "Connection from " + address + " closed: the bot disconnected");
    EXPECT_EQ(server.errorOutput(), "");
}

// A reset is no orderly leave: the log and the box say so.
TEST_F(Running, ABotsResetIsAFailedReceive) {
    BotClient bot;
    logIn(bot);
    ASSERT_TRUE(server.waitForLine("Tester joined channel"));
    // A reset must be logged as a receive failure, and the box must report the failed recv.
    bot.reset();
    EXPECT_EQ(server.readLine(), "Connection from " + address +
                                     " closed: receiving failed: Connection reset by peer");
    EXPECT_EQ(server.errorOutput("reset"),
              kBox + "Unable to recv: error code 104 (Connection reset by peer)\n");
}

TEST_F(Running, DataBeforeTheBotsCloseIsHandledFirst) {
    BotClient bot;
    greet(bot);
    // The byte is sent and sending is shut down at once. The server must still answer the byte
    // with the echo and banner before it closes.
    bot.send("\x03");
    bot.shutdownSending();
    EXPECT_EQ(bot.readUntil("Username:"), "\x03" + kBanner);
    EXPECT_TRUE(bot.waitClosed());
    EXPECT_TRUE(server.waitForLine("Connection from " + address + " closed"));
    EXPECT_EQ(server.errorOutput(), "");
}

TEST_F(Running, FullLineBufferEndsTheConnectionWithAMessage) {
    BotClient bot;
    greet(bot);
    bot.send("\x03\x04");
    ASSERT_EQ(bot.readUntil("Username:"), kBanner);
    // The 513 bytes, sent without a line end, exceed the 511-byte line. The connection closes and
    // the reason appears both in the box and in the log.
    bot.send(std::string(512, 'a'));
    bot.send("b");
    EXPECT_TRUE(bot.waitClosed());
    EXPECT_NE(server.errorOutput("longer").find(
                  kBox + "Connection closed: the bot's line is longer than 511 bytes.\n"),
              std::string::npos);
    EXPECT_TRUE(server.waitForLine("Connection from " + address +
                                   " closed: the bot's line is longer than 511 bytes"));
}

TEST_F(Running, SecondConnectionIsTurnedAwayAndTheBotIsUndisturbed) {
    BotClient first;
    greet(first);
    BotClient second;
    // The connect succeeds because it waits in the backlog, but no greeting arrives while the
    // first bot is served.
    ASSERT_TRUE(second.connect(port)) << "it waits in the backlog";
    EXPECT_EQ(second.readFor(Ms{300}), "");

    first.send("\x03");
    // The second connection is closed once the server next handles the first bot.
    EXPECT_TRUE(second.waitClosed());
    EXPECT_EQ(first.readUntil("Username:"), "\x03" + kBanner) << "echo is on";

    // The first bot goes; the next one is served as usual.
    first.close();
    EXPECT_TRUE(server.waitForLine("Connection from " + address + " closed"));
    BotClient third;
    greet(third);
}

// The second connection must be closed within kWait even if the first bot stays silent.
TEST_F(Running, SecondConnectionIsTurnedAwayBeforeTheBotSendsOrLeaves) {
    BotClient first;
    greet(first);
    BotClient second;
    ASSERT_TRUE(second.connect(port));
    EXPECT_EQ(second.readFor(kWait), "");
    EXPECT_TRUE(second.waitClosed(Ms{0}));
    first.close();
    EXPECT_TRUE(server.waitForLine("Connection from " + address + " closed"));
}

TEST_F(Running, OperatorInputComesFromStandardInputAndItsEndLeavesTheServerRunning) {
    // An event given before any bot connects is refused with a notice on standard error.
    server.writeInput("Talk Bob 0 hi\n");
    EXPECT_NE(server.errorOutput("No bot").find("No bot is connected"), std::string::npos);

    BotClient bot;
    greet(bot);
    // An unknown event gets a notice whose text includes "Multi-channel off".
    server.writeInput("hello\n");
    EXPECT_NE(server.errorOutput("Unknown event").find("Multi-channel off"), std::string::npos);

    // Closing standard input must leave the bot served and the server running for at least 200 ms.
    server.closeInput();
    bot.send("\x03");
    EXPECT_EQ(bot.readUntil("Username:"), "\x03" + kBanner);
    EXPECT_FALSE(server.waitExit(Ms{200}));
}

class ShortAntiIdle : public Running {
  protected:
    ShortAntiIdle() : Running({"--anti-idle", "1"}) {}
};

// With an anti-idle interval of 1, two NULL lines must reach the bot within 3 s each. After a
// clean SIGTERM, none of the remaining log lines may mention them.
TEST_F(ShortAntiIdle, LineReachesTheBotAndNotTheLog) {
    BotClient bot;
    logIn(bot);
    EXPECT_EQ(bot.readUntil("2000 NULL\r\n", Ms{3000}), "2000 NULL\r\n");
    EXPECT_EQ(bot.readUntil("2000 NULL\r\n", Ms{3000}), "2000 NULL\r\n");
    bot.close();
    EXPECT_TRUE(server.waitForLine("Connection from " + address + " closed"));
    server.signal(SIGTERM);
    ASSERT_EQ(server.waitExit(), 0);
    while (auto line = server.readLine(Ms{100}))
        EXPECT_EQ(line->find("2000"), std::string::npos) << *line;
}

class Signal : public ::testing::TestWithParam<int> {};

// Each parameter is one signal. Every signal must end the server with code 0 while a bot is
// connected.
TEST_P(Signal, EndsTheServerCleanly) {
    ServerProcess server(Args(0));
    const int port = server.waitForChosenPort();
    ASSERT_FALSE(server.waitUntilListening().empty());
    BotClient bot;
    ASSERT_TRUE(bot.connect(port));
    server.signal(GetParam());
    EXPECT_EQ(server.waitExit(), 0);
}

INSTANTIATE_TEST_SUITE_P(Server, Signal, ::testing::Values(SIGINT, SIGTERM, SIGHUP, SIGQUIT));

TEST(Server, SecondInstanceOnAPortLeavesTheFirstAndFails) {
    // A port asked for by number: only such a port is claimed by its server.
    int port = FreePort();
    // The first server claims the port by its number.
    ServerProcess first(Args(port));
    std::string address = first.waitUntilListening();

    // Headless, a job that meant to run a scenario must not pass.
    ServerProcess second(Args(port, {"-script", "s.txt"}));
    // The second server exits with code 1 without writing any log line, and the first server still
    // greets the bot.
    EXPECT_EQ(second.waitExit(), 1);
    EXPECT_EQ(second.errorOutput(), "robotenv: port " + std::to_string(port) +
                                        " is already served by another robotenv\n");
    EXPECT_EQ(second.readLine(Ms{100}), std::nullopt) << "it opened no listener";

    BotClient bot;
    ASSERT_TRUE(bot.connect(port));
    EXPECT_EQ(bot.readUntil("]"), "Connection from [" + address + "]");

    // A different free port must still accept a new server.
    ServerProcess elsewhere(Args(FreePort()));
    EXPECT_FALSE(elsewhere.waitUntilListening().empty()) << "another port, another server";
}

// Port 0: the system chooses, the first line says which, and two such
// servers at once are no second instance of each other.
TEST(Server, OnPortZeroTheFirstLineNamesThePortChosen) {
    ServerProcess first({"--headless", "--bind", "127.0.0.1", "--port", "0"});
    ServerProcess second({"--headless", "--port", "0"});
    for (auto [server, address] : {std::pair{&first, "127.0.0.1"}, std::pair{&second, "0.0.0.0"}}) {
        const std::string line = server->readLine().value_or("");
        const std::string prefix = std::string("Listening on ") + address + ":";
        ASSERT_TRUE(line.starts_with(prefix)) << line;
        const int port = std::stoi(line.substr(prefix.size()));
        const std::string shown = server->waitUntilListening();
        BotClient bot;
        ASSERT_TRUE(bot.connect(port));
        EXPECT_EQ(bot.readUntil("]"), "Connection from [" + shown + "]");
    }
}

// One option case: the arguments, the expected exit code and text that must appear in the first
// log line or on standard error.
struct ExitCase {
    std::vector<std::string> args;
    int code;
    const char* output;
};

// Used by gtest to print a case in failure messages, as its arguments separated by spaces.
void PrintTo(const ExitCase& c, std::ostream* os) {
    for (const std::string& a : c.args)
        *os << a << ' ';
}

class Options : public ::testing::TestWithParam<ExitCase> {};

TEST_P(Options, ExitCodeAndOutput) {
    ServerProcess server(GetParam().args);
    EXPECT_EQ(server.waitExit(), GetParam().code);
    // The first output line and standard error are joined, because the expected text may appear in
    // either.
    std::string out = server.readLine().value_or("") + server.errorOutput();
    EXPECT_NE(out.find(GetParam().output), std::string::npos) << out;
}

INSTANTIATE_TEST_SUITE_P(
    Server, Options,
    ::testing::Values(ExitCase{{"--version"}, 0, "Robot testing environment (v0.91)"},
                      ExitCase{{"--help"}, 0, "Usage:"},
                      // The short forms answer too, instead of starting a server.
                      ExitCase{{"-h"}, 0, "Usage:"}, ExitCase{{"-help"}, 0, "Usage:"},
                      ExitCase{{"-?"}, 0, "Usage:"},
                      ExitCase{{"-version"}, 0, "Robot testing environment (v0.91)"},
                      ExitCase{{"--port", "-1", "--headless"}, 2, "--port"},
                      ExitCase{{"--frobnicate"}, 2, "--frobnicate"}));

// One connection that never logs in keeps the one bot slot only for its time.
class ShortLoginTime : public Running {
  protected:
    ShortLoginTime() : Running({"--login-timeout", "1"}) {}
};

// The slow bot sends one byte and never logs in. It is closed after one second, and a new bot must
// then be able to log in.
TEST_F(ShortLoginTime, AConnectionThatNeverLogsInIsClosedAndTheNextBotIsServed) {
    BotClient slow;
    greet(slow);
    slow.send("\x03");
    EXPECT_TRUE(server.waitForLine("Connection from " + address + " closed: no login in 1 s"));
    EXPECT_TRUE(slow.waitClosed());
    BotClient bot;
    logIn(bot);
}

// However many come at once, none is left with neither a byte nor a close.
TEST_F(Running, EachOfAHundredConnectsAtOnceIsServedOrClosed) {
    // A hundred connections are made before any is read. Exactly one of them may receive the
    // greeting, and each of the others must be closed.
    std::vector<std::unique_ptr<BotClient>> bots;
    for (int i = 0; i < 100; ++i) {
        bots.push_back(std::make_unique<BotClient>());
        ASSERT_TRUE(bots.back()->connect(port)) << i;
    }
    int served = 0;
    for (const std::unique_ptr<BotClient>& bot : bots) {
        if (bot->readUntil("]").starts_with("Connection from ["))
            ++served;
        else
            EXPECT_TRUE(bot->waitClosed());
    }
    EXPECT_EQ(served, 1);
}

// Headless, each log line begins with the local time of day to the millisecond.
TEST(Server, TimestampsBeginEveryLogLineHeadless) {
    ServerProcess server({"--headless", "--port", "0", "--timestamps"});
    const std::optional<std::string> line = server.readLine();
    ASSERT_TRUE(line.has_value());
    // The pattern requires HH:MM:SS.mmm followed by a space and a non-space character at the start
    // of the line.
    EXPECT_TRUE(std::regex_search(*line, std::regex(R"(^\d\d:\d\d:\d\d\.\d\d\d \S)"))) << *line;
    server.closeInput();
}

// Two dashes short by one: the words stay ignored, so the run has no deadline
// and no report, but the first lines of standard error say so.
TEST(Server, OneDashWordsNamingOptionsAreIgnoredWithANoticeAtTheStart) {
    const test::ScriptDir dir;
    dir.write("s.txt", "/quit\n");
    ServerProcess server({"--headless", "--port", "0", "-deadline", "3", "-junit", "out.xml",
                          "--scenario", "s.txt"},
                         dir.path.string());
    // The scenario is only "/quit", so the exit code is 1. The two one-dash words must give the
    // first two lines of standard error, and no report file may appear.
    EXPECT_EQ(server.waitExit(), 1) << "the scenario made no check";
    EXPECT_TRUE(server.errorOutput().starts_with(
        "robotenv: \"-deadline\" is ignored; did you mean --deadline?\n"
        "robotenv: \"-junit\" is ignored; did you mean --junit?\n"))
        << server.errorOutput();
    EXPECT_FALSE(std::filesystem::exists(dir / "out.xml"));
}

// The scenario is refused before the recording could cut it to nothing.
TEST(Server, AFileNamedForAnInputAndAnOutputIsAUsageErrorThatLeavesItWhole) {
    const test::ScriptDir dir;
    dir.write("same.txt", "/quit\n");
    ServerProcess server({"--headless", "--port", "0", "--scenario", "same.txt", "--record",
                          "./same.txt"},
                         dir.path.string());
    EXPECT_EQ(server.waitExit(), 2);
    EXPECT_NE(server.errorOutput().find(
                  "options '--scenario' and '--record' name the same file, './same.txt'"),
              std::string::npos)
        << server.errorOutput();
    // The size is still 6 bytes, the length of "/quit\n", so the file was left whole after exit
    // code 2.
    EXPECT_EQ(std::filesystem::file_size(dir / "same.txt"), 6u);
}

} // namespace
} // namespace robotenv::e2e
