// The "/net" and "/flood" lines of a script, one at a time, against a bot on
// the fake socket layer: what they log, what they change, when they fail.
#include "commands/script/interpreter.h"

#include "support/fakes.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace robotenv::test {
namespace {

using Lines = std::vector<std::string>;

// Each test gets a world with TestBot logged in, the recording event loop installed and the
// login's log lines cleared, so takeLog returns only what the test's own lines caused.
struct NetworkLines : ::testing::Test {
    World w;
    FakeBot bot{w};
    RecordingLoop loop;
    ScriptLinePause pause;

    NetworkLines() {
        bot.logIn("TestBot");
        w.services.eventLoop = &loop;
        w.log().clear();
    }
    int run(const std::string& text) {
        std::string line = text;
        return ExecuteScriptLine(w.scope, "net.txt", 3, line.data(), pause);
    }
    // How early a flood came depends on the time between the lines, which a
    // busy machine stretches; the limit's own tests check the arithmetic.
    Lines takeLog() {
        Lines taken = w.logLines();
        w.log().clear();
        for (std::string& line : taken)
            line = std::regex_replace(line, std::regex(R"(came \d+ ms too early)"),
                                      "came N ms too early");
        return taken;
    }
    // The bot sends `lines` in one chunk, at once.
    void say(const Lines& lines) {
        // Joining all lines with CR LF into one send makes them arrive together, the tightest
        // burst the flood limit can see.
        std::string chunk;
        for (const std::string& line : lines)
            chunk += line + "\r\n";
        bot.send(chunk);
    }
};

TEST_F(NetworkLines, ANetLineIsLoggedAndABadOneIsAScriptError) {
    // Letter case of the command word and a doubled blank do not matter. A range with MIN above
    // MAX and a line without terms are logged and counted as errors, and each line still returns
    // 1.
    EXPECT_EQ(run("/net split 1 3"), 1);
    EXPECT_EQ(run("/NET lag  200 50"), 1);
    EXPECT_EQ(run("/net split 3 1"), 1);
    EXPECT_EQ(run("/net"), 1);
    EXPECT_EQ(takeLog(), (Lines{"net.txt: network split 1 3", "net.txt: network lag 200 50",
                                "net.txt: bad network fault \"split 3 1\": MIN 3 is above MAX 1",
                                "net.txt: malformed command \"/net\" -- skipping"}));
    EXPECT_EQ(w.verdict.scriptErrors.count(), 2);
    EXPECT_EQ(w.verdict.scriptErrors.kept().front().fault, ScriptFault::Line);
}

TEST_F(NetworkLines, AResetEndsTheConnectionAsADropDoesButWithAReset) {
    EXPECT_EQ(run("/net reset"), 1);
    const Lines log = takeLog();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0], "net.txt: reset the bot's connection");
    EXPECT_EQ(log[1], "Connection from 10.0.0.10 closed: the scenario reset the connection");
    // A reset marks the peer as reset by the server and clears the bot's socket.
    EXPECT_TRUE(w.net.peers[bot.socket].resetByUs);
    EXPECT_EQ(w.link.botSocket, INVALID_SOCKET);
    // Without a bot it is a script error, which --check does not report.
    EXPECT_EQ(run("/net reset"), 1);
    EXPECT_EQ(takeLog(), Lines{"net.txt: no bot connected to reset"});
    // The second reset finds no bot, which is a State fault rather than a Line fault.
    EXPECT_EQ(w.verdict.scriptErrors.kept().back().fault, ScriptFault::State);
}

TEST_F(NetworkLines, AFloodCheckHoldsNoScriptUpAndFailsOnTheFirstLineTooEarly) {
    EXPECT_EQ(run("/flood 500 0 1000"), 1);
    // awaitedCheck 0 means the line set up its check without pausing the script.
    EXPECT_EQ(pause.awaitedCheck, 0u) << "the script goes on";
    ASSERT_EQ(w.verdict.checks.count(), 1);
    // Sent at once, the first two lines pass and the third is the first too early; it fails the
    // check once, and the fourth is only logged as chat.
    say({"one", "two", "three", "four"});
    EXPECT_EQ(takeLog(), (Lines{"Public Chat 1: <TestBot> one", "Public Chat 1: <TestBot> two",
                                "Public Chat 1: <TestBot> three",
                                "net.txt: flood limit \"500 0 1000\" -- \"three\" came N ms "
                                "too early",
                                "Public Chat 1: <TestBot> four"}));
    EXPECT_EQ(w.verdict.checks.failed(), 1);
    EXPECT_NE(w.link.botSocket, INVALID_SOCKET) << "without drop the bot stays";
    // Failed, it is over: its off ends nothing more.
    run("/flood off");
    // The count stays 1: the off line begins no check and logs nothing.
    EXPECT_EQ(w.verdict.checks.count(), 1);
    EXPECT_EQ(takeLog(), Lines{});
}

TEST_F(NetworkLines, WithDropAFloodCutsTheBotOffBeforeItsLineIsAnswered) {
    // With drop, the third /time is judged too early and the connection is dropped before the bot
    // gets an answer to it.
    run("/flood 500 0 1000 drop");
    say({"/time", "/time", "/time", "/time"});
    EXPECT_EQ(takeLog(),
              (Lines{"Public Chat 1: <TestBot> /time", "Public Chat 1: <TestBot> /time",
                     "Public Chat 1: <TestBot> /time",
                     "net.txt: flood limit \"500 0 1000 drop\" -- \"/time\" came N "
                     "ms too early",
                     "net.txt: dropped the bot's connection",
                     "Connection from 10.0.0.10 closed: the bot went beyond the flood limit"}));
    EXPECT_EQ(bot.take(), "1018 INFO \"Current system time: none\"\r\n"
                          "1018 INFO \"Current system time: none\"\r\n")
        << "two answers, and none for the line that flooded";
    // A drop closes the connection without the reset flag that /net reset sets.
    EXPECT_FALSE(w.net.peers[bot.socket].resetByUs);
}

TEST_F(NetworkLines, AFloodCheckPassesAtItsEnd) {
    struct Case {
        const char* name;
        std::string ending;
    };
    const Case cases[] = {{"off", "/flood off"}, {"the connection's end", "/drop"}, {"quit", "/quit"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each ending gets a fresh world and loop, so the checks of one case cannot reach another.
        World world;
        FakeBot b{world};
        b.logIn("TestBot");
        RecordingLoop quits;
        world.services.eventLoop = &quits;
        std::string flood = "/flood 2000 0 10000";
        ExecuteScriptLine(world.scope, "net.txt", 1, flood.data(), pause);
        // Begun again while it lasts: two limits, which one off ends.
        ExecuteScriptLine(world.scope, "net.txt", 2, flood.data(), pause);
        b.send("hello\r\n");
        std::string ending = c.ending;
        ExecuteScriptLine(world.scope, "net.txt", 3, ending.data(), pause);
        // One ending passes both limits, and the pass message quotes the terms and reports no line
        // too early.
        EXPECT_EQ(world.verdict.checks.passed(), 2);
        EXPECT_EQ(world.verdict.checks.count(), 2);
        EXPECT_TRUE(world.verdict.checks.kept().back().message.starts_with(
            "net.txt: flood limit \"2000 0 10000\" -- no line too early in "))
            << world.verdict.checks.kept().back().message;
    }
}

TEST_F(NetworkLines, AFloodCheckBegunWithoutABotWatchesTheNextOne) {
    // Hung up first, the check begins with no bot, and the next bot's three quick lines fail it.
    bot.hangUp();
    run("/flood 500 0 1000");
    EXPECT_EQ(w.verdict.checks.failed(), 0) << "it does not fail at once";
    FakeBot next{w};
    next.logIn("Next");
    next.send("a\r\nb\r\nc\r\n");
    EXPECT_EQ(w.verdict.checks.failed(), 1);
}

TEST_F(NetworkLines, ABadFloodLimitIsAScriptError) {
    // Too few terms, a wrong word after AHEAD_MS and blanks only are each a Line fault; the log
    // quotes the terms after the command word, so "/flood  " shows as a single blank.
    for (const char* line : {"/flood 500 0", "/flood 500 0 1000 dorp", "/flood  "}) {
        EXPECT_EQ(run(line), 1) << line;
        EXPECT_EQ(w.verdict.scriptErrors.kept().back().fault, ScriptFault::Line) << line;
    }
    EXPECT_EQ(takeLog(),
              (Lines{"net.txt: bad flood limit \"500 0\": it takes BASE_MS BYTE_MS AHEAD_MS and, "
                     "to cut the bot off, drop",
                     "net.txt: bad flood limit \"500 0 1000 dorp\": after AHEAD_MS comes drop or "
                     "nothing, not \"dorp\"",
                     "net.txt: bad flood limit \" \": it takes BASE_MS BYTE_MS AHEAD_MS and, to "
                     "cut the bot off, drop"}));
    // No bad limit begins a check.
    EXPECT_EQ(w.verdict.checks.count(), 0);
}

} // namespace
} // namespace robotenv::test
