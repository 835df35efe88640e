#include "commands/script/interpreter.h"

#include "engine_harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace robotenv::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Lines = std::vector<std::string>;

struct RecordingLoop : EventLoop {
    std::vector<int> exits;
    void exit(int exitCode) override { exits.push_back(exitCode); }
};

// One line at a time, as the owning thread runs it.
struct ScenarioLines : ::testing::Test {
    World w;
    FakeBot bot{w};
    RecordingLoop loop;
    long sleepMs = -1;
    std::optional<BotLineAwait> await;

    ScenarioLines() {
        bot.logIn("TestBot");
        w.ctx.eventLoop = &loop;
        w.log().clear();
    }
    int run(const std::string& text) {
        std::string line = text;
        return ExecuteScriptLine(w.ctx, "demo.txt", line.data(), sleepMs, await);
    }
    Lines takeLog() { return std::exchange(w.log(), {}); }
};

TEST_F(ScenarioLines, AwaitLinesAskTheScriptToWait) {
    struct Case {
        std::string line;
        int ms;
        std::string text;
    };
    const Case cases[] = {
        {"/await 2000 pong", 2000, "pong"},
        {"/A 5 Two  Words ", 5, "Two  Words "},
        {"/await 100 50% \"done\"", 100, "50% \"done\""},
        {"/await -3 x", 0, "x"},
        {"/await 99999999999 x", INT_MAX, "x"},
        // As for a script load line: the text follows the first space.
        {"/await  500 pong", 500, "500 pong"},
        {"/await soon pong", 0, "pong"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run(c.line), 1) << c.line;
        ASSERT_TRUE(await.has_value()) << c.line;
        EXPECT_EQ(await->ms, c.ms) << c.line;
        EXPECT_EQ(await->text, c.text) << c.line;
        EXPECT_EQ(sleepMs, 0) << c.line;
    }
    EXPECT_EQ(takeLog(), Lines{});
    EXPECT_EQ(bot.take(), "");
}

TEST_F(ScenarioLines, MalformedAwaitLinesAreSkipped) {
    for (const char* line : {"/await", "/await 500", "/await 500 ", "/await pong"}) {
        EXPECT_EQ(run(line), 1) << line;
        EXPECT_FALSE(await.has_value()) << line;
        EXPECT_EQ(takeLog(),
                  Lines{"demo.txt: malformed command \"" + std::string(line) + "\" -- skipping"});
    }
    // Lines that are no await leave none behind.
    run("/await 5 x");
    run("/s 5");
    EXPECT_FALSE(await.has_value());
    EXPECT_TRUE(loop.exits.empty());
}

TEST_F(ScenarioLines, QuitLogsTheTallyAndEndsWithTheVerdict) {
    struct Case {
        std::string line;
        int awaited;
        int timedOut;
        std::string log;
        int exitCode;
    };
    const Case cases[] = {
        {"/quit", 0, 0, "Scenario finished: 0 awaited, 0 timed out", 0},
        {"/Q now", 3, 0, "Scenario finished: 3 awaited, 0 timed out", 0},
        {"/quit", 3, 1, "Scenario finished: 3 awaited, 1 timed out", 1},
    };
    for (const Case& c : cases) {
        loop.exits.clear();
        w.ctx.awaitsEnded = c.awaited;
        w.ctx.awaitsTimedOut = c.timedOut;
        EXPECT_EQ(run(c.line), 0) << c.line << ": the script stops";
        EXPECT_EQ(takeLog(), Lines{c.log});
        EXPECT_EQ(loop.exits, std::vector<int>{c.exitCode}) << c.line;
    }
    EXPECT_EQ(bot.take(), "");
}

// Scripts on their threads, the test's thread owning the context and pumping
// the owner queue; the bot talks between pumps.
struct Scenario : ::testing::Test, EngineHarness {
    RecordingLoop loop;

    Scenario() {
        w.ctx.botLines = &engine;
        w.ctx.eventLoop = &loop;
        w.log().clear();
    }
    ~Scenario() override { engine.shutdown(); }

    bool sent(const std::string& text) const { return wire.find(text) != std::string::npos; }
    bool logged(const std::string& line) const {
        const Lines& log = w.window.eventLog.lines;
        return std::find(log.begin(), log.end(), line) != log.end();
    }
    // The bot says a line, as the owner receives it.
    void say(const std::string& line) { bot.send(line + "\r\n"); }
    std::string start(const std::string& name, const std::string& text) {
        const std::string file = dir.write(name, text);
        EXPECT_TRUE(engine.start(file, 0));
        return file;
    }
};

TEST_F(Scenario, AReplyThatCameBeforeTheAwaitIsFound) {
    const std::string s = start("s.txt", "/j Alice 0 CHAT\n"
                                         "/t Alice 0 !ping\n"
                                         "/await 30000 pong\n"
                                         "/quit\n");
    ASSERT_TRUE(pumpUntil([&] { return sent("1005 TALK Alice 0000 \"!ping\""); }));
    // The await line has not run yet: it runs in a later pump. The bot's line
    // counts as edited: its erase takes back the x.
    say("pox\bng");
    ASSERT_TRUE(pumpUntil([&] { return !loop.exits.empty(); }));
    EXPECT_TRUE(logged(s + ": awaited \"pong\" -- got \"pong\""));
    EXPECT_EQ(w.log().back(), "Scenario finished: 1 awaited, 0 timed out");
    EXPECT_EQ(loop.exits, std::vector<int>{0});
}

TEST_F(Scenario, TwoAwaitsNeverMatchTheSameLine) {
    const std::string s = start("s.txt", "/t Alice 0 !ping\n"
                                         "/await 30000 pong\n"
                                         "/await 200 pong\n"
                                         "/quit\n");
    ASSERT_TRUE(pumpUntil([&] { return sent("!ping"); }));
    say("a pong for you");
    say("something else");
    const auto begin = Clock::now();
    ASSERT_TRUE(pumpUntil([&] { return !loop.exits.empty(); }));
    EXPECT_GE(Clock::now() - begin, 200ms);
    EXPECT_EQ(w.log(), (Lines{
                           "Public Chat 1: <Alice> !ping",
                           "Public Chat 1: <TestBot> a pong for you",
                           "Public Chat 1: <TestBot> something else",
                           s + ": awaited \"pong\" -- got \"a pong for you\"",
                           s + ": awaited \"pong\" -- timed out after 200 ms",
                           "Scenario finished: 2 awaited, 1 timed out",
                       }));
    EXPECT_EQ(loop.exits, std::vector<int>{1});
}

TEST_F(Scenario, EachScriptHasItsOwnCursor) {
    const std::string a = start("a.txt", "/await 30000 hello\n/await 30000 hello\n");
    say("hello 1");
    // b starts after "hello 1": its await looks only at what comes later.
    const std::string b = start("b.txt", "/await 30000 hello\n");
    ASSERT_TRUE(pumpUntil([&] { return logged(a + ": awaited \"hello\" -- got \"hello 1\""); }));
    say("hello 2");
    ASSERT_TRUE(pumpUntil([&] { return w.ctx.awaitsEnded == 3; }));
    EXPECT_TRUE(logged(a + ": awaited \"hello\" -- got \"hello 2\""));
    EXPECT_TRUE(logged(b + ": awaited \"hello\" -- got \"hello 2\""));
    EXPECT_FALSE(logged(b + ": awaited \"hello\" -- got \"hello 1\""));
    EXPECT_EQ(w.ctx.awaitsTimedOut, 0);
}

TEST_F(Scenario, AwaitsThatTimeOutCountAgainstTheVerdict) {
    // Letter case counts, and an await that timed out leaves the cursor where
    // it was.
    const std::string s = start("s.txt", "/await 100 Pong\n"
                                         "/await 0 pong\n"
                                         "/await 0 late\n"
                                         "/quit\n");
    say("pong");
    ASSERT_TRUE(pumpUntil([&] { return w.ctx.awaitsEnded == 1; }));
    say("late");
    ASSERT_TRUE(pumpUntil([&] { return !loop.exits.empty(); }));
    EXPECT_TRUE(logged(s + ": awaited \"Pong\" -- timed out after 100 ms"));
    EXPECT_TRUE(logged(s + ": awaited \"pong\" -- got \"pong\""));
    EXPECT_TRUE(logged(s + ": awaited \"late\" -- got \"late\""));
    EXPECT_EQ(w.log().back(), "Scenario finished: 3 awaited, 1 timed out");
    EXPECT_EQ(loop.exits, std::vector<int>{1});
}

TEST_F(Scenario, ShutdownEndsAnAwaitAtOnce) {
    start("s.txt", "2000 go\n/await 600000 never\n2000 late\n");
    ASSERT_TRUE(pumpUntil([&] { return sent("2000 go"); }));
    // Runs the await line; its thread then waits for the bot.
    queue.pump(50ms);
    std::this_thread::sleep_for(20ms);

    const auto begin = Clock::now();
    engine.shutdown();
    EXPECT_LT(Clock::now() - begin, 2s);
    queue.pump();
    wire += bot.take();
    EXPECT_FALSE(sent("late"));
    EXPECT_EQ(w.ctx.awaitsEnded, 0);
    // Lines after the end are ignored.
    say("never");
}

} // namespace
} // namespace robotenv::test
