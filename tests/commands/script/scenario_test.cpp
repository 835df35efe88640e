/*
 * Tests the scenario commands of the script interpreter at two levels. ScenarioLines feeds single
 * lines to ExecuteScriptLine against a World with a logged-in FakeBot. It checks that await and
 * check lines create a Check and point the pause at it, that malformed lines become script errors,
 * and how /drop and /quit behave. Scenario runs whole scripts on the EngineHarness while the test
 * plays the event loop and the bot speaks between turns. There the tests check cursors, timeouts,
 * refutes, connection checks and the exit code each ending hands to the RecordingLoop.
 */
#include "commands/script/interpreter.h"
#include "commands/script/scenario.h"

#include "engine_harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace robotenv::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Lines = std::vector<std::string>;

// One line at a time, as the owning thread runs it.
struct ScenarioLines : ::testing::Test {
    World w;
    // Bound to w; its logIn and hangUp change the connection the interpreter sees.
    FakeBot bot{w};
    // Collects the exit codes asked of the event loop, so tests can check how the scenario ended
    // without stopping anything.
    RecordingLoop loop;
    // Filled by each ExecuteScriptLine call: awaitedCheck holds the id of a check to wait on,
    // where 0 means none, and sleepMs holds a requested sleep.
    ScriptLinePause pause;

    // The log is cleared after logIn and wiring the loop, so the login lines never show up in a
    // test's takeLog.
    ScenarioLines() {
        bot.logIn("TestBot");
        w.services.eventLoop = &loop;
        w.log().clear();
    }
    int run(const std::string& text) {
        // Copied because ExecuteScriptLine takes a mutable char*, which leaves the caller's text
        // untouched; "demo.txt" and 7 become the file name in log lines and the line kept on each
        // check.
        std::string line = text;
        // The result is 1 while the script goes on and 0 once it stops, as /quit does.
        return ExecuteScriptLine(w.scope, "demo.txt", 7, line.data(), pause);
    }
    // The check the line left for its script to wait on, if any.
    const Check* awaited() const {
        // The id in the pause is resolved through the verdict's checks, so the returned pointer
        // shows the check as the verdict stores it.
        return pause.awaitedCheck == 0 ? nullptr : w.verdict.checks.find(pause.awaitedCheck);
    }
    Lines takeLog() {
        // Taking and clearing the log means each assertion sees only what the lines since the last
        // take wrote.
        Lines taken = w.logLines();
        w.log().clear();
        return taken;
    }
};

// The command name ignores letter case, and the text keeps inner and trailing spaces and quotes as
// written.
TEST_F(ScenarioLines, AwaitLinesBeginACheckAndAskTheScriptToWait) {
    struct Case {
        std::string line;
        int ms;
        std::string text;
    };
    // A number too large for an int is clamped, so 99999999999 gives INT_MAX; in the last case the
    // text is everything after the space that ends the number, so it is "500 pong" with 0 ms.
    const Case cases[] = {
        {"/await 2000 pong", 2000, "pong"},
        {"/AWAIT 5 Two  Words ", 5, "Two  Words "},
        {"/await 100 50% \"done\"", 100, "50% \"done\""},
        {"/await 99999999999 x", INT_MAX, "x"},
        // As for a script load line: the text follows the first space.
        {"/await 0 500 pong", 0, "500 pong"},
    };
    // The fixture is reused across cases, so each line adds one more check to the verdict.
    for (const Case& c : cases) {
        EXPECT_EQ(run(c.line), 1) << c.line;
        ASSERT_NE(awaited(), nullptr) << c.line;
        EXPECT_EQ(awaited()->timeoutMs, c.ms) << c.line;
        EXPECT_EQ(awaited()->text, c.text) << c.line;
        // An await never asks for a sleep: the script waits through the awaited check instead.
        EXPECT_EQ(pause.sleepMs, 0) << c.line;
    }
    // Five checks are kept, one per case, and none replaces an earlier one.
    EXPECT_EQ(w.verdict.checks.count(), 5);
    // The last check carries the line number 7 that run passes in.
    EXPECT_EQ(w.verdict.checks.kept().back().line, 7);
    EXPECT_EQ(takeLog(), Lines{});
    EXPECT_EQ(bot.take(), "");
}

// The lines cover a missing number, a missing or empty text, a number that is not one, a negative
// number, and two spaces before the number.
TEST_F(ScenarioLines, MalformedAwaitLinesAreScriptErrors) {
    const char* const lines[] = {"/await",          "/await 500",       "/await 500 ",
                                 "/await pong",     "/await soon pong", "/await -3 x",
                                 "/await  500 pong"};
    for (const char* line : lines) {
        // A malformed line still returns 1, so the script skips it and goes on.
        EXPECT_EQ(run(line), 1) << line;
        EXPECT_EQ(awaited(), nullptr) << line;
        EXPECT_EQ(takeLog(),
                  Lines{"demo.txt: malformed command \"" + std::string(line) + "\" -- skipping"});
    }
    // Each malformed line counts as exactly one script error.
    EXPECT_EQ(w.verdict.scriptErrors.count(), static_cast<int>(std::size(lines)));
    EXPECT_EQ(w.verdict.checks.count(), 0);
    // Lines that are no await leave none behind.
    run("/await 5 x");
    run("/s 5");
    EXPECT_EQ(awaited(), nullptr);
    // No malformed line asks the loop to exit.
    EXPECT_TRUE(loop.exits.empty());
}

// /quit and the /await family need the whole word, while the shorter names of older commands stay
// valid abbreviations.
TEST_F(ScenarioLines, OnlyTheWholeWordNamesTheNewCommands) {
    // The older commands keep their abbreviations.
    for (const char* line : {"/quiet now, Alice", "/q", "/qui", "/awiat 1000 pong",
                             "/await2000 pong", "/a 5 x", "/about 5 x", "/quitting"}) {
        EXPECT_EQ(run(line), 1) << line;
        EXPECT_EQ(awaited(), nullptr) << line;
        // The quoted line is cut to 15 characters, so "/quiet now, Alice" is logged as "/quiet
        // now, Ali".
        EXPECT_EQ(takeLog(), Lines{"demo.txt: unrecognized command \"" +
                                   std::string(line).substr(0, 15) + "\""});
    }
    EXPECT_TRUE(loop.exits.empty());
    // All eight lines count as script errors.
    EXPECT_EQ(w.verdict.scriptErrors.count(), 8);
    // Letter case does not matter for /quit, and words after it are ignored; both lines stop the
    // script.
    EXPECT_EQ(run("/Quit"), 0);
    EXPECT_EQ(run("/quit now"), 0);
}

// Each check command maps to its own kind; login and close take no text.
TEST_F(ScenarioLines, CheckLinesOfEveryKindBeginACheckAndAskTheScriptToWait) {
    struct Case {
        std::string line;
        CheckKind kind;
        int ms;
        std::string text;
    };
    const Case cases[] = {
        {"/awaitline 200 Pong", CheckKind::Whole, 200, "Pong"},
        {"/AwaitRe 300 ^p(o+)ng$", CheckKind::Pattern, 300, "^p(o+)ng$"},
        {"/refute 400 spam", CheckKind::Silence, 400, "spam"},
        {"/awaitlogin 500", CheckKind::Login, 500, ""},
        {"/awaitclose 600", CheckKind::Close, 600, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run(c.line), 1) << c.line;
        ASSERT_NE(awaited(), nullptr) << c.line;
        EXPECT_EQ(awaited()->kind, c.kind) << c.line;
        EXPECT_EQ(awaited()->timeoutMs, c.ms) << c.line;
        EXPECT_EQ(awaited()->text, c.text) << c.line;
        // Only a Pattern check carries a compiled pattern.
        EXPECT_EQ(awaited()->pattern != nullptr, c.kind == CheckKind::Pattern) << c.line;
        EXPECT_EQ(w.verdict.checks.kept().back().kind, c.kind) << c.line;
    }
    EXPECT_EQ(w.verdict.checks.count(), 5);
    EXPECT_EQ(takeLog(), Lines{});
}

// These lines fail on the same shape rules as /await: a double space, a missing number or text,
// extra text after a close check, and a negative number.
TEST_F(ScenarioLines, MalformedCheckLinesAndBadPatternsAreScriptErrors) {
    for (const char* line : {"/awaitline 500", "/awaitre pong", "/refute  5 x", "/awaitlogin",
                             "/awaitlogin soon", "/awaitclose 5 x", "/awaitclose -1"}) {
        EXPECT_EQ(run(line), 1) << line;
        EXPECT_EQ(awaited(), nullptr) << line;
        EXPECT_EQ(takeLog(),
                  Lines{"demo.txt: malformed command \"" + std::string(line) + "\" -- skipping"});
    }
    // A pattern that fails to compile is logged with the compiler's message and makes no check.
    EXPECT_EQ(run("/awaitre 500 (po+ng"), 1);
    EXPECT_EQ(awaited(), nullptr);
    EXPECT_EQ(takeLog(), Lines{"demo.txt: bad pattern \"(po+ng\": missing ): (po+ng"});
    // The seven malformed lines and the bad pattern add up to 8 script errors.
    EXPECT_EQ(w.verdict.scriptErrors.count(), 8);
    EXPECT_EQ(w.verdict.checks.count(), 0);
}

// "/refute" is matched as a whole word before "/r" can be taken as an abbreviation, so no script
// is started.
TEST_F(ScenarioLines, WholeWordsComeBeforeTheAbbreviations) {
    // "/refute" names no script to run, "/drop" nothing but itself.
    EXPECT_EQ(run("/refute 0 next.txt"), 1);
    EXPECT_TRUE(w.scripts.started.empty());
    ASSERT_NE(awaited(), nullptr);
    EXPECT_EQ(awaited()->kind, CheckKind::Silence);
    // "/ref" is still an abbreviation of /r and starts next.txt; the other three are unrecognized.
    for (const char* line : {"/ref 0 next.txt", "/dropped", "/awaitlog 5", "/awaitclosed 5"}) {
        run(line);
        EXPECT_EQ(awaited(), nullptr) << line;
    }
    EXPECT_EQ(w.scripts.started.size(), 1u) << "only /ref is an r line";
    // Three script errors come from /dropped, /awaitlog and /awaitclosed; /ref is no error.
    EXPECT_EQ(w.verdict.scriptErrors.count(), 3);
}

TEST_F(ScenarioLines, DropEndsTheConnectionAsTheBotsLeavingDoes) {
    // Alice joins so the drop has a user in chat to clear.
    run("/j Alice 0 CHAT");
    takeLog();
    EXPECT_EQ(run("/drop"), 1);
    const Lines log = takeLog();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0], "demo.txt: dropped the bot's connection");
    EXPECT_TRUE(log[1].starts_with("Connection from ")) << log[1];
    EXPECT_TRUE(log[1].ends_with(" closed: the scenario dropped the connection")) << log[1];
    // The drop closes the socket, empties the chat and closes the console, as the bot leaving
    // would.
    EXPECT_EQ(w.link.botSocket, INVALID_SOCKET);
    EXPECT_EQ(w.chat.userCount(), 0);
    EXPECT_FALSE(w.view.consoleOpen);
    // Without a bot it is a script error, which --check does not report.
    EXPECT_EQ(run("/drop"), 1);
    EXPECT_EQ(takeLog(), Lines{"demo.txt: no bot connected to drop"});
    // The second drop is a State fault, since there is no connection left to end.
    EXPECT_EQ(w.verdict.scriptErrors.kept().back().fault, ScriptFault::State);
}

// After hangUp a check is still created and waits: none fails and nothing is logged.
TEST_F(ScenarioLines, WithoutABotEveryCheckWaitsForTheNextConnection) {
    bot.hangUp();
    takeLog();
    for (const char* line : {"/awaitline 100 pong", "/awaitre 100 pong", "/refute 100 spam",
                             "/awaitlogin 100", "/awaitclose 100"}) {
        EXPECT_EQ(run(line), 1) << line;
        EXPECT_NE(awaited(), nullptr) << line;
    }
    EXPECT_EQ(w.verdict.checks.failed(), 0);
    EXPECT_EQ(takeLog(), Lines{});
}

// In every case the exit code is 1, either because no check was made or because the waiting check
// fails at /quit.
TEST_F(ScenarioLines, QuitLogsTheTallyAndEndsWithTheVerdict) {
    struct Case {
        std::string name;
        std::vector<std::string> before;
        std::string log;
        int exitCode;
    };
    const Case cases[] = {
        {"nothing",
         {},
         "Scenario finished: 0 checks, 0 passed, 0 failed, 0 script errors -- no check was made",
         1},
        {"a script error",
         {"/t"},
         "Scenario finished: 0 checks, 0 passed, 0 failed, 1 script errors -- no check was made",
         1},
        {"a waiting check",
         {"/await 100 x"},
         "Scenario finished: 1 checks, 0 passed, 1 failed, 0 script errors",
         1},
    };
    for (const Case& c : cases) {
        // The verdict, its end and the recorded exits are reset so each case starts from a fresh
        // scenario.
        w.verdict.checks = Checks{};
        // The bot is still logged in.
        w.verdict.checks.loggedIn();
        w.verdict.scriptErrors = {};
        w.verdict.end = {};
        loop.exits.clear();
        for (const std::string& line : c.before)
            run(line);
        takeLog();
        // /quit returns 0 here, which stops the script, while the loop is asked to exit with the
        // case's code.
        EXPECT_EQ(run("/quit"), 0) << c.name << ": the script stops";
        const Lines log = takeLog();
        ASSERT_FALSE(log.empty()) << c.name;
        EXPECT_EQ(log.back(), c.log) << c.name;
        EXPECT_EQ(loop.exits, std::vector<int>{c.exitCode}) << c.name;
    }
    EXPECT_EQ(bot.take(), "");
}

// The waiting await is failed and logged before the tally line, so the tally counts it as failed.
TEST_F(ScenarioLines, AQuitFailsTheWaitingChecksFirst) {
    run("/await 100 x");
    takeLog();
    run("/quit");
    EXPECT_EQ(takeLog(),
              (Lines{"demo.txt: awaited \"x\" -- cut short by /quit",
                     "Scenario finished: 1 checks, 0 passed, 1 failed, 0 script errors"}));
}

TEST_F(ScenarioLines, TheDeadlineFailsTheWaitingChecksAndEndsFailed) {
    run("/await 100 x");
    takeLog();
    // The deadline here is 30 seconds; it logs the deadline, fails the waiting check, then writes
    // a tally marked as cut short.
    EndAtDeadline(w.verdict, w.chat, w.services, 30);
    EXPECT_EQ(takeLog(),
              (Lines{"Scenario deadline of 30 s reached",
                     "demo.txt: awaited \"x\" -- cut short by the deadline",
                     "Scenario finished: 1 checks, 0 passed, 1 failed, 0 script errors -- cut "
                     "short before its /quit"}));
    EXPECT_EQ(loop.exits, std::vector<int>{1});
    // end.failure records why the scenario ended, including that /quit was never reached.
    EXPECT_EQ(w.verdict.end.failure, "Scenario deadline of 30 s reached before its /quit");
    // Only the first end counts.
    EndAtDeadline(w.verdict, w.chat, w.services, 30);
    // Once end is set, a second deadline logs nothing and requests no further exit.
    EXPECT_EQ(takeLog(), Lines{});
    EXPECT_EQ(loop.exits, std::vector<int>{1});
    // Even with nothing failed: the scenario did not end by itself.
    loop.exits.clear();
    w.verdict.checks = Checks{};
    w.verdict.end = {};
    // With end and checks reset, the deadline still exits with 1.
    EndAtDeadline(w.verdict, w.chat, w.services, 30);
    EXPECT_EQ(loop.exits, std::vector<int>{1});
}

// Scripts on the engine, the test playing the event loop; the bot talks
// between turns.
struct Scenario : ::testing::Test, EngineHarness {
    RecordingLoop loop;

    Scenario() {
        // Pointing services.eventLoop at loop makes every requested exit land in loop.exits.
        w.services.eventLoop = &loop;
        w.log().clear();
    }

    // wire holds the raw bytes sent to the bot, so this matches inside protocol lines.
    bool sent(const std::string& text) const { return wire.find(text) != std::string::npos; }
    // The whole line must equal one view.log entry; loggedStart below matches on the start of a
    // line, for results that end in a varying time.
    bool logged(const std::string& line) const {
        const auto& log = w.view.log;
        return std::find(log.begin(), log.end(), line) != log.end();
    }
    bool loggedStart(const std::string& start) const {
        const auto& log = w.view.log;
        return std::any_of(log.begin(), log.end(),
                           [&](const std::string& line) { return line.starts_with(start); });
    }
    // The bot says a line, as the owner receives it.
    void say(const std::string& line) { bot.send(line + "\r\n"); }
    // The file is written into the harness directory and started without delay; a failed start
    // marks the test as failed but still returns the name.
    std::string start(const std::string& name, const std::string& text) {
        const std::string file = dir.write(name, text);
        EXPECT_TRUE(engine.start(file, 0));
        return file;
    }
};

TEST_F(Scenario, AReplyThatCameBeforeTheAwaitIsFound) {
    const std::string s = start("s.txt", "/j Alice 0 CHAT\n"
                                         "/t Alice 0 !ping\n"
                                         "/s 10\n"
                                         "/await 30000 pong\n"
                                         "/quit\n");
    // The turns run until the /t line has been sent, which leaves the script paused in its /s 10.
    ASSERT_TRUE(runUntil([&] { return sent("1005 TALK Alice 0000 \"!ping\""); }));
    // The await line has not run yet: it runs after the pause. The bot's line
    // counts as edited: its erase takes back the x.
    say("pox\bng");
    // The await runs after the pause and finds "pong" said during it; 10 ms is the length of that
    // pause.
    ASSERT_TRUE(runUntil([&] { return !loop.exits.empty(); }));
    EXPECT_TRUE(logged(s + ": awaited \"pong\" -- got \"pong\", which came 10 ms before the "
                           "check began"));
    EXPECT_EQ(w.log().back(), "Scenario finished: 1 checks, 1 passed, 0 failed, 0 script errors");
    // Exit code 0 because one check was made and it passed.
    EXPECT_EQ(loop.exits, std::vector<int>{0});
}

// The first await takes "a pong for you", and the second looks only past it, where "something
// else" does not match.
TEST_F(Scenario, TwoAwaitsNeverMatchTheSameLine) {
    const std::string s = start("s.txt", "/t Alice 0 !ping\n"
                                         "/await 30000 pong\n"
                                         "/await 200 pong\n"
                                         "/quit\n");
    ASSERT_TRUE(runUntil([&] { return sent("!ping"); }));
    say("a pong for you");
    say("something else");
    const std::int64_t begin = clock.ms;
    ASSERT_TRUE(runUntil([&] { return !loop.exits.empty(); }));
    // The second await times out after exactly its 200 ms of the harness clock.
    EXPECT_EQ(clock.ms - begin, 200);
    // Six lines in all: three chat lines, two check results and the tally.
    ASSERT_EQ(w.log().size(), 6u);
    EXPECT_EQ(Lines(w.log().begin(), w.log().begin() + 3),
              (Lines{
                  "Public Chat 1: <Alice> !ping",
                  "Public Chat 1: <TestBot> a pong for you",
                  "Public Chat 1: <TestBot> something else",
              }));
    EXPECT_TRUE(w.log()[3].starts_with(s + ": awaited \"pong\" -- got \"a pong for you\" after "))
        << w.log()[3];
    EXPECT_EQ(Lines(w.log().begin() + 4, w.log().end()),
              (Lines{
                  s + ": awaited \"pong\" -- timed out after 200 ms",
                  "Scenario finished: 2 checks, 1 passed, 1 failed, 0 script errors",
              }));
    EXPECT_EQ(loop.exits, std::vector<int>{1});
}

// The first await of a takes "hello 1" and its second takes "hello 2".
TEST_F(Scenario, EachScriptHasItsOwnCursor) {
    const std::string a = start("a.txt", "/await 30000 hello\n/await 30000 hello\n");
    say("hello 1");
    // b starts after "hello 1": its await looks only at what comes later.
    const std::string b = start("b.txt", "/await 30000 hello\n");
    ASSERT_TRUE(runUntil(
        [&] { return loggedStart(a + ": awaited \"hello\" -- got \"hello 1\" after "); }));
    say("hello 2");
    // Three passes: two for a and one for b.
    ASSERT_TRUE(runUntil([&] { return w.verdict.checks.passed() == 3; }));
    EXPECT_TRUE(loggedStart(a + ": awaited \"hello\" -- got \"hello 2\" after "));
    EXPECT_TRUE(loggedStart(b + ": awaited \"hello\" -- got \"hello 2\" after "));
    EXPECT_FALSE(loggedStart(b + ": awaited \"hello\" -- got \"hello 1\""));
    EXPECT_EQ(w.verdict.checks.failed(), 0);
}

// "/await 100 Pong" misses "pong" and times out; then "/await 0 pong" still finds it, 100 ms old,
// because the timed-out await left the cursor in place.
TEST_F(Scenario, AwaitsThatTimeOutCountAgainstTheVerdict) {
    // Letter case counts, and an await that timed out leaves the cursor where
    // it was.
    const std::string s = start("s.txt", "/await 100 Pong\n"
                                         "/await 0 pong\n"
                                         "/s 10\n"
                                         "/await 0 late\n"
                                         "/quit\n");
    say("pong");
    ASSERT_TRUE(runUntil([&] { return w.verdict.checks.failed() == 1; }));
    say("late");
    ASSERT_TRUE(runUntil([&] { return !loop.exits.empty(); }));
    EXPECT_TRUE(logged(s + ": awaited \"Pong\" -- timed out after 100 ms"));
    EXPECT_TRUE(logged(s + ": awaited \"pong\" -- got \"pong\", which came 100 ms before the "
                           "check began"));
    // "late" was said during the /s 10, so the 0 ms await finds it.
    EXPECT_TRUE(logged(s + ": awaited \"late\" -- got \"late\", which came 10 ms before the "
                           "check began"));
    // Exit 1 because one check failed.
    EXPECT_EQ(w.log().back(), "Scenario finished: 3 checks, 2 passed, 1 failed, 0 script errors");
    EXPECT_EQ(loop.exits, std::vector<int>{1});
}

TEST_F(Scenario, TheBotsLeavingFailsTheWaitingChecksAndWakesTheirScripts) {
    const std::string s = start("s.txt", "/await 600000 never\n/i after\n");
    // The turns run until the await has made its check, so the hang-up lands while it waits.
    ASSERT_TRUE(runUntil([&] { return w.verdict.checks.count() == 1; }));
    bot.hangUp();
    const std::int64_t begin = clock.ms;
    // Its next line would send to the bot: with none, it is a script error.
    const std::string afterLine = s + ":2: \"/i after\" sent nothing: no bot is connected";
    ASSERT_TRUE(runUntil([&] { return logged(afterLine); }));
    // The script wakes in the next turn without the clock moving, rather than waiting out the
    // 600000 ms.
    EXPECT_EQ(clock.ms, begin) << "in the next turn";
    EXPECT_EQ(w.logLines(), (Lines{"Connection from 10.0.0.10 closed: the bot disconnected",
                                   s + ": the bot disconnected unasked (the bot disconnected) -- "
                                       "after line 1",
                                   s + ": awaited \"never\" -- the bot disconnected", afterLine}));
    // The unasked disconnection and the await each count as a failed check.
    EXPECT_EQ(w.verdict.checks.failed(), 2);
    EXPECT_EQ(w.verdict.scriptErrors.count(), 1);
}

// The C++ "\\$" becomes "\$" in the file, which the script turns into a literal "$" in the
// pattern.
TEST_F(Scenario, AWholeLineMustMatchInItsLetterCase) {
    const std::string s =
        start("s.txt", "/awaitline 30000 pong\n/awaitre 30000 ^P[Oo]+NG\\$\n/quit\n");
    // Of these lines only the exact "pong" passes /awaitline; "POONG" comes after it and is the
    // one the pattern finds.
    for (const char* line : {"a pong", "Pong", "pong ", "PONG!", "pong", "POONG"})
        say(line);
    ASSERT_TRUE(runUntil([&] { return !loop.exits.empty(); }));
    EXPECT_TRUE(loggedStart(s + ": awaited line \"pong\" -- got \"pong\" after "));
    // The pattern looks only past the line the check before it took; its
    // dollar sign was escaped in the file, as every literal one is.
    EXPECT_TRUE(loggedStart(s + ": awaited pattern \"^P[Oo]+NG$\" -- got \"POONG\" after "));
    EXPECT_EQ(loop.exits, std::vector<int>{0});
}

// The await takes "ready" as the place, so "spam before the place" never counts.
TEST_F(Scenario, ARefuteFailsOnALineAfterThePlaceAndLeavesThePlaceWhereItWas) {
    const std::string s = start("s.txt", "/await 30000 ready\n/refute 600000 spam\n/refute 200 spam\n"
                                         "/await 0 spam\n/refute 200 spam\n/quit\n");
    say("spam before the place");
    say("ready");
    ASSERT_TRUE(runUntil([&] { return w.verdict.checks.count() == 2; }));
    // Moving the clock 5 ms makes the first refute fail "after 5 ms".
    clock.ms += 5;
    say("now spam");
    ASSERT_TRUE(runUntil([&] { return !loop.exits.empty(); }));
    // The second refute sees the line the first one failed on; the await
    // takes it, and the last refute looks only past it.
    EXPECT_TRUE(logged(s + ": refuted \"spam\" -- got \"now spam\" after 5 ms"));
    EXPECT_TRUE(logged(s + ": refuted \"spam\" -- got \"now spam\" after 0 ms"));
    EXPECT_TRUE(logged(s + ": refuted \"spam\" -- not said in 200 ms"));
    // Three passes (ready, the 0 ms await and the last refute) and two failures (the first two
    // refutes).
    EXPECT_EQ(w.log().back(), "Scenario finished: 5 checks, 3 passed, 2 failed, 0 script errors");
    EXPECT_EQ(loop.exits, std::vector<int>{1});
}

// /awaitclose passes on the connection the drop ended, and /awaitlogin then waits for a new bot.
TEST_F(Scenario, ADroppedBotThatComesBackPassesTheConnectionChecks) {
    const std::string s = start("s.txt", "/drop\n/awaitclose 30000\n/awaitlogin 30000\n"
                                         "/awaitline 30000 back\n/quit\n");
    // Two checks exist once the close check has passed and the login check is waiting.
    ASSERT_TRUE(runUntil([&] { return w.verdict.checks.count() == 2; }));
    EXPECT_TRUE(loggedStart(s + ": awaited close -- the connection ended after "));
    FakeBot again(w);
    again.logIn("Again");
    again.send("back\r\n");
    // A second FakeBot logs in as Again and says "back", which passes the login and line checks.
    ASSERT_TRUE(runUntil([&] { return !loop.exits.empty(); }));
    EXPECT_TRUE(logged(s + ": dropped the bot's connection"));
    EXPECT_TRUE(loggedStart(s + ": awaited login -- Again logged in after "));
    EXPECT_TRUE(loggedStart(s + ": awaited line \"back\" -- got \"back\" after "));
    // Every check passed, so the exit code is 0.
    EXPECT_EQ(loop.exits, std::vector<int>{0});
}

// Again logs in before the script starts; the first /awaitlogin still takes that login, and the
// second waits because one login counts only once.
TEST_F(Scenario, ALoginCountsOnceAndTheLoginCheckOutlivesALeavingButNotQuit) {
    bot.hangUp();
    FakeBot again(w);
    again.logIn("Again");
    const std::string a = start("a.txt", "/awaitlogin 30000\n/awaitlogin 600000\n");
    ASSERT_TRUE(runUntil([&] { return w.verdict.checks.count() == 2; }));
    EXPECT_TRUE(loggedStart(a + ": awaited login -- Again logged in after "));
    again.hangUp();
    // The unasked disconnection is the only failure, and the second login check keeps waiting.
    advance(50);
    EXPECT_EQ(w.verdict.checks.failed(), 1) << "the leave alone: a login may still come";
    EXPECT_TRUE(logged(a + ": the bot disconnected unasked (the bot disconnected) -- after line 2"));
    start("b.txt", "/quit\n");
    ASSERT_TRUE(runUntil([&] { return !loop.exits.empty(); }));
    // b's /quit cuts the waiting login check short, which makes the exit code 1.
    EXPECT_TRUE(logged(a + ": awaited login -- cut short by /quit"));
    EXPECT_EQ(loop.exits, std::vector<int>{1});
}

TEST_F(Scenario, EndingTheScriptsEndsAnAwaitAtOnce) {
    start("s.txt", "2000 go\n/await 600000 never\n2000 late\n");
    ASSERT_TRUE(runUntil([&] { return sent("2000 go"); }));
    // endAll clears the alarm, so no wake-up remains for the parked await.
    engine.endAll();
    EXPECT_FALSE(alarm.ringsAt);
    advance(600000);
    EXPECT_FALSE(sent("late"));
    // The ended await is neither passed nor failed.
    EXPECT_EQ(w.verdict.checks.passed() + w.verdict.checks.failed(), 0);
    // Lines after the end are ignored.
    say("never");
    EXPECT_EQ(w.verdict.checks.passed(), 0);
}

// /quit at 50 ms ends the sleeper parked until 100 ms and the waiter parked on its 100 ms await,
// so neither sends "late".
TEST_F(Scenario, QuitEndsEveryOtherScriptWhereItIsParked) {
    const std::string sleeper = start("sleeper.txt", "/s 100\n2000 late\n");
    const std::string waiter = start("waiter.txt", "/await 100 never\n2000 late\n");
    start("quit.txt", "/s 50\n/quit\n");
    runAll();
    EXPECT_EQ(loop.exits, std::vector<int>{1});
    EXPECT_FALSE(sent("late"));
    EXPECT_TRUE(logged(waiter + ": awaited \"never\" -- cut short by /quit"));
    EXPECT_EQ(engine.running(), 0);
}

} // namespace
} // namespace robotenv::test
