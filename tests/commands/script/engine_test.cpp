/*
 * Tests ScriptEngine through EngineHarness. Scripts are files written into a ScriptDir, and the
 * test moves the FakeClock and rings the FakeAlarm. Each ring runs the scripts that are due and
 * adds what the bot received to wire. The Engine fixture splits wire into CR LF lines and counts
 * texts in it. The tests cover many scripts side by side, order by due time, the cap of lines per
 * turn, parked /await checks, endAll, the cap on running scripts, the status bar's count and a
 * missing script file.
 */
#include "engine_harness.h"
#include "support/gcc12_restrict.h"

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <string>
#include <vector>

namespace robotenv::test {
namespace {

struct Engine : ::testing::Test, EngineHarness {
    // Splits wire at each CR LF; any text after the last CR LF is a line without its ending and
    // fails the check.
    std::vector<std::string> lines() const {
        std::vector<std::string> result;
        std::size_t start = 0;
        for (std::size_t end; (end = wire.find("\r\n", start)) != std::string::npos;
             start = end + 2)
            result.push_back(wire.substr(start, end - start));
        EXPECT_EQ(start, wire.size()) << "a line without its CR LF";
        return result;
    }
    int count(const std::string& text) const {
        // The search goes on one past each hit, so overlapping occurrences are counted too.
        int n = 0;
        for (std::size_t at = 0; (at = wire.find(text, at)) != std::string::npos; ++at)
            ++n;
        return n;
    }
};

TEST_F(Engine, ManyScriptsRunTogetherWhileTheBotTalks) {
    constexpr int kScripts = 24;
    constexpr int kLines = 10;
    // Each script starts the next with "r" and goes on beside it; the last one
    // hands over to a tail script with "ex".
    for (int k = 0; k < kScripts; ++k) {
        std::string text;
        if (k + 1 < kScripts)
            text += "/r 0 " + (dir / ("chain" + std::to_string(k + 1) + ".txt")) + "\r\n";
        const std::string user = "U" + std::to_string(k);
        text += "/j " + user + " " + std::to_string(k) + " CHAT\n";
        for (int i = 0; i < kLines; ++i) {
            text += "2000 chain" + std::to_string(k) + " line" + std::to_string(i) + "\n";
            // i % 3 gives pauses of 0, 1 and 2 ms, so the scripts fall in and out of step.
            text += "/s " + std::to_string(i % 3) + "\n";
            // $users and $channel are replaced when the line runs; the TALK pattern below expects
            // a number and "Public Chat 1".
            text += "/t " + user + " 0 $users in $channel\n";
        }
        text += "/l " + user + "\n";
        if (k + 1 == kScripts)
            text += "/ex 0 " + (dir / "tail.txt") + "\n2000 never\n";
        dir.write("chain" + std::to_string(k) + ".txt", text);
    }
    dir.write("tail.txt", "2000 tail\n");

    ASSERT_TRUE(engine.start(dir / "chain0.txt", 0));
    int said = 0;
    // Done once all 240 chain lines, the tail line and 24 leaves are on the wire; the lambda sends
    // one bot line each time it is checked.
    ASSERT_TRUE(runUntil([&] {
        // The bot talks all the while; its lines are handled between turns.
        bot.send("hello " + std::to_string(said++) + "\r\n");
        return count("2000 chain") == kScripts * kLines && count("2000 tail") == 1 &&
               count("1003 LEAVE") == kScripts;
    }));

    // Every wire line must match one pattern whole, so a line cut short or mixed with another
    // script's line fails.
    const std::regex whole[] = {
        std::regex(R"(2000 chain(\d+) line(\d+))"),
        std::regex(R"(1002 JOIN U\d+ 00[0-9a-f]{2} \[CHAT\])"),
        std::regex(R"(1005 TALK U\d+ 0000 "\d+ in Public Chat 1")"),
        std::regex(R"(1003 LEAVE U\d+ 00[0-9a-f]{2})"),
        std::regex(R"(2000 tail)"),
    };
    // For each script, the next line number expected; each script's lines must come in order even
    // while they interleave with the others.
    std::map<int, int> nextLine;
    for (const std::string& line : lines()) {
        bool known = false;
        for (const std::regex& r : whole)
            known = known || std::regex_match(line, r);
        EXPECT_TRUE(known) << "cut or mixed: " << line;
        std::smatch m;
        if (std::regex_match(line, m, whole[0])) {
            EXPECT_EQ(std::stoi(m[2]), nextLine[std::stoi(m[1])]++) << line;
        }
    }
    for (int k = 0; k < kScripts; ++k)
        EXPECT_EQ(nextLine[k], kLines) << "chain" << k;
    // /ex ended the last chain script, so the line after it never ran.
    EXPECT_EQ(count("never"), 0);
    // Every joined user has left, leaving only the bot in the roster.
    EXPECT_EQ(w.chat.userCount(), 1);
    EXPECT_EQ(w.chat.users().size(), 1u);
    EXPECT_EQ(w.userLines(), std::vector<std::string>{"TestBot [CHAT]"});
    // More than one bot line was sent, so the bot's lines were handled between turns.
    EXPECT_GT(said, 1);
    EXPECT_EQ(engine.running(), 0);
}

TEST_F(Engine, ScriptsInterleaveInTimeOrder) {
    // a's lines at 0, 30 and 60 ms, b's at 0, 20, 40 and 60, c's from 25 ms
    // on; at 60 ms a came due first.
    engine.start(dir.write("a.txt", "2000 a0\n/s 30\n2000 a30\n/s 30\n2000 a60\n"), 0);
    engine.start(dir.write("b.txt", "2000 b0\n/s 20\n2000 b20\n/s 20\n2000 b40\n/s 20\n2000 b60\n"),
                 0);
    // advance(25) rings at 0 and 20 on the way, so a0, b0 and b20 are out before c starts.
    advance(25);
    engine.start(dir.write("c.txt", "2000 c25\n/s 1\n2000 c26\n"), 0);
    runAll();
    EXPECT_EQ(lines(), (std::vector<std::string>{"2000 a0", "2000 b0", "2000 b20", "2000 c25",
                                                 "2000 c26", "2000 a30", "2000 b40", "2000 a60",
                                                 "2000 b60"}));
}

// 600 lines with no /s between them. A turn runs at most kLinesPerTurn of them, so other.txt has
// to wait for turns after the flood.
TEST_F(Engine, AScriptThatNeverWaitsYieldsEveryFewHundredLines) {
    std::string flood;
    for (int i = 0; i < 600; ++i)
        flood += "2000 flood\n";
    engine.start(dir.write("flood.txt", flood), 0);
    engine.start(dir.write("other.txt", "2000 other\n"), 0);
    ASSERT_TRUE(turn());
    // The flood, started first, spends all the lines of the first turn.
    EXPECT_EQ(count("2000 flood"), ScriptEngine::kLinesPerTurn);
    EXPECT_EQ(count("2000 other"), 0) << "a turn's lines are spent";
    // The rest goes on at once, in the next turns, the flood first.
    EXPECT_EQ(alarm.ringsAt, clock.ms);
    ASSERT_TRUE(turn());
    EXPECT_EQ(count("2000 flood"), 2 * ScriptEngine::kLinesPerTurn);
    runAll();
    EXPECT_EQ(count("2000 flood"), 600);
    EXPECT_EQ(count("2000 other"), 1);
}

// /await 500 pong parks the script with the alarm 500 ms ahead, and the pong sent at 100 ms
// decides the check. /awaitclose 500 sees no close, so nothing happens at 499 ms, and at 500 ms
// the script goes on. That gives one check passed and one failed.
TEST_F(Engine, AParkedCheckRunsOnWhenItIsDecidedOrWhenItsTimeIsUp) {
    engine.start(dir.write("s.txt", "/await 500 pong\n2000 after pong\n"
                                    "/awaitclose 500\n2000 after close\n"),
                 0);
    ASSERT_TRUE(turn());
    EXPECT_EQ(alarm.ringsAt, clock.ms + 500) << "parked until its time";
    advance(100);
    bot.send("pong\r\n");
    EXPECT_EQ(alarm.ringsAt, clock.ms) << "runs on in the next turn";
    ASSERT_TRUE(turn());
    EXPECT_EQ(count("2000 after pong"), 1);
    advance(499);
    EXPECT_EQ(count("2000 after close"), 0);
    advance(1);
    EXPECT_EQ(count("2000 after close"), 1);
    EXPECT_EQ(w.verdict.checks.passed(), 1);
    EXPECT_EQ(w.verdict.checks.failed(), 1);
    EXPECT_EQ(engine.running(), 0);
}

// Six sleepers say go and sleep 600000 ms, and one waiter awaits x. One more sleeper is started
// with 100000 and never says go. After the six go lines another sleeper is started.
TEST_F(Engine, EndingAllEndsSleepingAndWaitingScriptsAtOnce) {
    constexpr int kSleepers = 6;
    const std::string sleeper = dir.write("sleeper.txt", "2000 go\n/s 600000\n2000 late\n");
    for (int k = 0; k < kSleepers; ++k)
        ASSERT_TRUE(engine.start(sleeper, 0));
    ASSERT_TRUE(engine.start(dir.write("waiter.txt", "/await 600000 x\n2000 late\n"), 0));
    ASSERT_TRUE(engine.start(sleeper, 100000));
    runUntil([&] { return count("2000 go") == kSleepers; });
    ASSERT_TRUE(engine.start(sleeper, 0));

    // endAll clears the alarm and ends every script; the later x and a 1000000 ms advance wake
    // none of them.
    engine.endAll();
    EXPECT_FALSE(alarm.ringsAt);
    EXPECT_EQ(engine.running(), 0);
    bot.send("x\r\n");
    advance(1000000);
    EXPECT_EQ(count("2000 go"), kSleepers);
    EXPECT_EQ(count("late"), 0);
    // After endAll the engine takes no new script.
    EXPECT_FALSE(engine.start(sleeper, 0));
}

// A script that starts itself twice grows to the cap and churns there, every
// start past it a script error; the other script's pause still ends on time.
TEST_F(Engine, AScriptThatStartsItselfHoldsNoOtherScriptsPausePastItsTime) {
    const std::string self = dir / "self.txt";
    // Each run of self.txt starts two copies of itself, so the count doubles each round until the
    // cap refuses starts.
    dir.write("self.txt", "/r 0 " + self + "\n/r 0 " + self + "\n");
    dir.write("main.txt", "/r 0 " + self + "\n/s 8000\n2000 on time\n");
    ASSERT_TRUE(engine.start(dir / "main.txt", 0));
    const std::int64_t begun = clock.ms;
    std::int64_t saidAt = -1;
    // The event loop's turns, 100 ms apart.
    for (; saidAt < 0 && clock.ms <= begun + 10000; clock.ms += 100) {
        turn();
        ASSERT_LE(engine.running(), kMostScripts);
        if (count("2000 on time") > 0)
            saidAt = clock.ms;
    }
    // main's /s 8000 must end exactly 8000 ms after it began, however many copies run.
    EXPECT_EQ(saidAt, begun + 8000);
    ASSERT_GT(w.verdict.scriptErrors.count(), 0);
    // kept().front() is the first error kept: the refusal of a start past the cap.
    EXPECT_EQ(w.verdict.scriptErrors.kept().front().text,
              "script " + self + " not started: 1000 scripts run already, the most at once");
}

TEST_F(Engine, TheStatusBarCountsTheScriptsRunning) {
    const std::string sleeper = dir.write("sleeper.txt", "/s 300\n2000 woke\n");
    const std::string quick = dir.write("quick.txt", "2000 quick\n");
    // Both scripts count from start on, before either has run.
    ASSERT_TRUE(engine.start(sleeper, 0));
    ASSERT_TRUE(engine.start(quick, 0));
    EXPECT_EQ(w.status.runningScripts(), 2);
    ASSERT_TRUE(turn());
    EXPECT_EQ(count("2000 quick"), 1);
    // quick.txt ends in the first turn; the sleeper still counts until it wakes 300 ms later.
    EXPECT_EQ(w.status.runningScripts(), 1);
    runAll();
    EXPECT_EQ(w.status.runningScripts(), 0);
    EXPECT_EQ(count("2000 woke"), 1);
}

TEST_F(Engine, AMissingScriptIsShownInABoxWhenItsTurnComes) {
    ASSERT_TRUE(engine.start(dir / "missing.txt", 0));
    EXPECT_TRUE(w.dialogs.boxes.empty()) << "nothing runs inside start";
    // The file is opened in the first turn. Failing there shows one box with the system's error
    // text and ends the script, leaving nothing running.
    ASSERT_TRUE(turn());
    ASSERT_EQ(w.dialogs.boxes.size(), 1u);
    EXPECT_EQ(w.dialogs.boxes[0].text,
              "Unable to open script " + (dir / "missing.txt") + ": No such file or directory");
    EXPECT_EQ(engine.running(), 0);
}

} // namespace
} // namespace robotenv::test
