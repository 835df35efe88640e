/*
 * Tests Checks, the record of a scenario's awaits and refutes. begin opens a check at a script
 * file and line, and lines heard from the bot may decide it. end, finish, failWaiting or
 * endBrokenLimits then closes it once, counting it passed or failed and writing its message to the
 * chat log. A check reads the bot's stream from a place made by addPlace, and only within the
 * connection it began on, which loggedIn and connectionEnded mark. The last test drives this
 * through scripted steps on a fake clock, so each message's time is a sum of its steps' waits.
 */
#include "session/checks.h"

#include "support/fakes.h"
#include "support/gcc12_restrict.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace robotenv::test {
namespace {

using Lines = std::vector<std::string>;

TEST(Checks, TheFirstEndCountsAndAFailureKeepsTheBotsLastFiveLines) {
    World w;
    Checks& checks = w.verdict.checks;
    checks.loggedIn();
    const auto passed = checks.begin("a.txt", 3, "pong");
    const auto failed = checks.begin("a.txt", 4, "never");
    for (int i = 1; i <= 7; ++i)
        checks.hear("line " + std::to_string(i));
    EXPECT_TRUE(checks.end(w.chat, passed, CheckEnd::Got, "pong"));
    // Only the check still open is failed here; the one already ended stays passed, giving one of
    // each.
    checks.failWaiting(w.chat, CheckEnd::BotGone);
    // The await that was abandoned reports late: nothing changes.
    EXPECT_FALSE(checks.end(w.chat, failed, CheckEnd::TimedOut, {}, 100));
    // Ending a check a second time also returns false and leaves its result and the log as they
    // were.
    EXPECT_FALSE(checks.end(w.chat, passed, CheckEnd::TimedOut, {}, 100));

    EXPECT_EQ(checks.count(), 2);
    EXPECT_EQ(checks.passed(), 1);
    EXPECT_EQ(checks.failed(), 1);
    const Check& kept = checks.kept().back();
    EXPECT_EQ(kept.message, "a.txt: awaited \"never\" -- the bot disconnected");
    EXPECT_EQ(kept.lastBotLines, (Lines{"line 3", "line 4", "line 5", "line 6", "line 7"}));
    EXPECT_TRUE(checks.kept().front().lastBotLines.empty()) << "a passed check keeps none";
    ASSERT_EQ(w.log().size(), 2u);
    // A passed message ends in its time, so only its start is compared.
    EXPECT_TRUE(w.log()[0].starts_with("a.txt: awaited \"pong\" -- got \"pong\" after "))
        << w.log()[0];
    EXPECT_EQ(w.log()[1], kept.message);
}

TEST(Checks, EachKindSaysHowItEndedAndASilenceFailsOnItsLine) {
    struct Case {
        CheckKind kind;
        std::string text;
        CheckEnd how;
        std::string got;
        bool passed;
        std::string message; // without the time of a passed check
    };
    const Case cases[] = {
        {CheckKind::Whole, "pong", CheckEnd::Got, "pong", true,
         "a.txt: awaited line \"pong\" -- got \"pong\" after "},
        {CheckKind::Pattern, "p.ng", CheckEnd::TimedOut, "", false,
         "a.txt: awaited pattern \"p.ng\" -- timed out after 100 ms"},
        {CheckKind::Silence, "spam", CheckEnd::Got, "more spam", false,
         "a.txt: refuted \"spam\" -- got \"more spam\" after "},
        {CheckKind::Silence, "spam", CheckEnd::TimedOut, "", true,
         "a.txt: refuted \"spam\" -- not said in 100 ms"},
        {CheckKind::Silence, "spam", CheckEnd::Quit, "", false,
         "a.txt: refuted \"spam\" -- cut short by /quit"},
        {CheckKind::Login, "", CheckEnd::Got, "mybot", true,
         "a.txt: awaited login -- mybot logged in after "},
        {CheckKind::Login, "", CheckEnd::TimedOut, "", false,
         "a.txt: awaited login -- timed out after 100 ms"},
        {CheckKind::Close, "", CheckEnd::Got, "", true,
         "a.txt: awaited close -- the connection ended after "},
        {CheckKind::Close, "", CheckEnd::Deadline, "", false,
         "a.txt: awaited close -- cut short by the deadline"},
    };
    // Each case ends a fresh check with 100, which shows in the timed-out and not-said messages;
    // for Silence, Got is the failure and TimedOut the pass. end returns true because it is each
    // check's first end.
    for (const Case& c : cases) {
        World w;
        const auto id = w.verdict.checks.begin("a.txt", 1, c.text, c.kind);
        EXPECT_TRUE(w.verdict.checks.end(w.chat, id, c.how, c.got, 100));
        const Check& check = w.verdict.checks.kept().back();
        EXPECT_EQ(check.passed, c.passed) << c.message;
        EXPECT_TRUE(check.message.starts_with(c.message)) << check.message;
        EXPECT_EQ(w.verdict.checks.failed(), c.passed ? 0 : 1) << c.message;
    }
}

TEST(Checks, TheBotsLeavingSparesTheChecksOfALoginAndTheClose) {
    World w;
    Checks& checks = w.verdict.checks;
    checks.loggedIn();
    checks.begin("a.txt", 1, "", CheckKind::Login);
    checks.begin("a.txt", 2, "", CheckKind::Close);
    checks.begin("a.txt", 3, "spam", CheckKind::Silence);
    // BotGone passes over the Login and Close checks and fails only the Silence one; Quit then
    // fails the two left, bringing the failures to three.
    checks.failWaiting(w.chat, CheckEnd::BotGone);
    EXPECT_EQ(checks.failed(), 1);
    EXPECT_EQ(checks.kept().back().message, "a.txt: refuted \"spam\" -- the bot disconnected");
    checks.failWaiting(w.chat, CheckEnd::Quit);
    EXPECT_EQ(checks.failed(), 3);
}

TEST(Checks, AnEndOfTheServerOrOfTheConnectionSaysWhyInTheLogAndTheReport) {
    const std::pair<CheckEnd, std::string> cases[] = {
        {CheckEnd::ServerEnd, "cut short by SIGTERM"},
        {CheckEnd::BotGone, "the bot's line is longer than 511 bytes"},
    };
    for (const auto& [how, why] : cases) {
        World w;
        w.verdict.checks.loggedIn();
        w.verdict.checks.begin("a.txt", 1, "x");
        // The log is cleared after the login and begin, so the failure must be its only line, and
        // for both ends the message closes with the given why.
        w.log().clear();
        w.verdict.checks.failWaiting(w.chat, how, why);
        EXPECT_EQ(w.verdict.checks.kept().back().message, "a.txt: awaited \"x\" -- " + why);
        EXPECT_EQ(w.logLines(), Lines{w.verdict.checks.kept().back().message});
    }
}

TEST(Checks, ACheckLooksOnlyAtTheLinesOfTheConnectionItBeganOn) {
    World w;
    FakeBot first(w);
    first.logIn();
    Checks& checks = w.verdict.checks;
    const auto reader = checks.addPlace();
    checks.hear("pong");
    // Within one connection, a line said before the check counts.
    const auto early = checks.begin("a.txt", 1, "pong", CheckKind::Contains, reader, 1000);
    EXPECT_TRUE(checks.find(early)->decided);
    checks.hear("pong again");
    first.hangUp();
    FakeBot second(w);
    second.logIn();
    // "pong again" lies past the place but belongs to the first connection, so late waits for the
    // second bot's own line.
    const auto late = checks.begin("a.txt", 2, "pong", CheckKind::Contains, reader, 1000);
    EXPECT_FALSE(checks.find(late)->decided) << "the first bot's line is not the second's answer";
    checks.hear("pong from the second");
    EXPECT_TRUE(checks.find(late)->decided);
    EXPECT_EQ(checks.find(late)->decidedBy, "pong from the second");
}

TEST(Checks, AFailedCheckKeepsOnlyTheLastLinesOfTheConnectionItLookedAt) {
    World w;
    Checks& checks = w.verdict.checks;
    checks.loggedIn();
    checks.hear("from the first");
    checks.holdUnended("half of the first");
    checks.connectionEnded();
    // Connected again but not logged in: no line is this connection's.
    const auto waiting = checks.begin("a.txt", 1, "pong", CheckKind::Contains, 0, 100);
    checks.failWaiting(w.chat, CheckEnd::Quit);
    // The heard line and the held partial text both belong to the ended connection, so neither is
    // kept.
    EXPECT_EQ(checks.find(waiting)->lastBotLines, Lines{});
    EXPECT_EQ(checks.find(waiting)->unendedText, "");
    checks.loggedIn();
    checks.holdUnended("from the sec");
    // The text held was the start of the line heard.
    checks.hear("from the second");
    const auto second = checks.begin("a.txt", 2, "pong", CheckKind::Contains, 0, 100);
    checks.failWaiting(w.chat, CheckEnd::Quit);
    // The held start was dropped when its whole line was heard, so the check keeps the line and no
    // partial text.
    EXPECT_EQ(checks.find(second)->lastBotLines, Lines{"from the second"});
    EXPECT_EQ(checks.find(second)->unendedText, "");
    checks.holdUnended("Welcome, Carol!");
    const auto third = checks.begin("a.txt", 3, "pong", CheckKind::Contains, 0, 100);
    checks.failWaiting(w.chat, CheckEnd::Quit);
    // Partial text still held when the check fails is kept with it.
    EXPECT_EQ(checks.find(third)->unendedText, "Welcome, Carol!");
}

// One step of a scenario as the checks see it: the bot's logins, lines and
// leaving, one script's checks begun at its place and run on, and the time.
struct Step {
    // Each op reads only its own fields: text for Say and Begin, kind for Begin, and ms for
    // Begin's time and for how far Wait moves the clock.
    enum Op { LogIn, Say, Leave, Begin, RunOn, Wait, Quit } op;
    std::string text;
    CheckKind kind = CheckKind::Contains;
    int ms = 0;
};

// The helpers fill Step positionally; Wait has to give the kind to reach ms, and Begin without a
// time passes 0, as the Never cases do.
Step LogIn() {
    return {Step::LogIn, {}};
}
Step Say(std::string line) {
    return {Step::Say, std::move(line)};
}
Step Leave() {
    return {Step::Leave, {}};
}
Step Begin(CheckKind kind, std::string text, int ms = 0) {
    return {Step::Begin, std::move(text), kind, ms};
}
Step RunOn() {
    return {Step::RunOn, {}};
}
Step Wait(int ms) {
    return {Step::Wait, {}, CheckKind::Contains, ms};
}
Step Quit() {
    return {Step::Quit, {}};
}

TEST(Checks, EachScriptReadsTheBotsStreamFromItsPlace) {
    using K = CheckKind;
    struct Case {
        const char* name;
        std::vector<Step> steps;
        Lines log;
    };
    // In the first case "pong" is said at 0 and the check begins after Wait(12), hence "12 ms
    // before"; the place then lies past that line, so the second await finds nothing and times out
    // at 100.
    const Case cases[] = {
        {"an await takes a line that came before it began and moves the place past it",
         {LogIn(), Say("pong"), Wait(12), Begin(K::Contains, "pong", 1000), RunOn(),
          Begin(K::Contains, "pong", 100), Wait(100), RunOn()},
         {"a.txt: awaited \"pong\" -- got \"pong\", which came 12 ms before the check began",
          "a.txt: awaited \"pong\" -- timed out after 100 ms"}},
        {"an await takes a line that comes while it waits",
         {LogIn(), Begin(K::Whole, "pong", 1000), Wait(12), Say("pong "), Say("pong"), RunOn()},
         {"a.txt: awaited line \"pong\" -- got \"pong\" after 12 ms"}},
        {"an await that times out leaves the place where it was",
         {LogIn(), Say("ping"), Begin(K::Contains, "pong", 100), Wait(100), RunOn(),
          Begin(K::Contains, "ping", 100), RunOn()},
         {"a.txt: awaited \"pong\" -- timed out after 100 ms",
          "a.txt: awaited \"ping\" -- got \"ping\", which came 100 ms before the check began"}},
        {"a refute fails on a line after the place that came before it began",
         {LogIn(), Say("pong"), Say("pong"), Begin(K::Whole, "pong", 1000), RunOn(), Wait(5),
          Begin(K::Silence, "pong", 1000), RunOn()},
         {"a.txt: awaited line \"pong\" -- got \"pong\" after 0 ms",
          "a.txt: refuted \"pong\" -- got \"pong\", which came 5 ms before the check began"}},
        {"a refute fails on a line that comes while it waits",
         {LogIn(), Begin(K::Silence, "spam", 1000), Wait(7), Say("no spam"), RunOn()},
         {"a.txt: refuted \"spam\" -- got \"no spam\" after 7 ms"}},
        {"a refute passes on silence and leaves the place where it was",
         {LogIn(), Say("spam"), Begin(K::Silence, "ham", 100), Wait(100), RunOn(),
          Begin(K::Contains, "spam", 100), RunOn()},
         {"a.txt: refuted \"ham\" -- not said in 100 ms",
          "a.txt: awaited \"spam\" -- got \"spam\", which came 100 ms before the check began"}},
        {"a line after a refute's end is not its",
         {LogIn(), Begin(K::Silence, "spam", 100), Wait(100), RunOn(), Say("spam")},
         {"a.txt: refuted \"spam\" -- not said in 100 ms"}},
        {"a second connection's check never takes the first one's lines",
         {LogIn(), Say("pong"), Leave(), LogIn(), Begin(K::Contains, "pong", 100), Wait(100),
          RunOn()},
         {"a.txt: awaited \"pong\" -- timed out after 100 ms"}},
        {"the bot's leaving fails the awaits and refutes of its connection",
         {LogIn(), Begin(K::Contains, "pong", 1000), Leave(), RunOn(), LogIn(),
          Begin(K::Silence, "spam", 1000), Leave()},
         {"a.txt: awaited \"pong\" -- the bot disconnected",
          "a.txt: refuted \"spam\" -- the bot disconnected"}},
        {"a connection that ends before its login leaves a check of the next one waiting",
         {Begin(K::Contains, "pong", 1000), Leave(), LogIn(), Say("pong"), RunOn()},
         {"a.txt: awaited \"pong\" -- got \"pong\" after 0 ms"}},
        {"a check begun with no bot looks at the next connection from its first line",
         {Begin(K::Contains, "pong", 1000), Wait(10), LogIn(), Say("pong"), RunOn()},
         {"a.txt: awaited \"pong\" -- got \"pong\" after 10 ms"}},
        {"a check begun with no bot fails at the end of its time",
         {Leave(), Begin(K::Pattern, "p.ng", 100), Wait(100), RunOn()},
         {"a.txt: awaited pattern \"p.ng\" -- timed out after 100 ms"}},
        {"a refute begun with no bot sees the next connection's lines",
         {Begin(K::Silence, "hunter2", 1000), LogIn(), Say("hunter2"), RunOn()},
         {"a.txt: refuted \"hunter2\" -- got \"hunter2\" after 0 ms"}},
        {"a login taken puts the place at the login",
         {Begin(K::Login, "", 1000), Wait(4), LogIn(), Say("hunter2"), Wait(3), RunOn(),
          Begin(K::Silence, "hunter2", 1000), RunOn()},
         {"a.txt: awaited login -- Tester logged in after 7 ms",
          "a.txt: refuted \"hunter2\" -- got \"hunter2\", which came 3 ms before the check began"}},
        {"a line never to be said fails when said on a later connection",
         {Begin(K::Never, "hunter2"), LogIn(), Say("hello"), Leave(), LogIn(), Wait(9),
          Say("my hunter2")},
         {"a.txt: refuted throughout \"hunter2\" -- got \"my hunter2\" after 9 ms"}},
        {"a line never to be said fails on what came after the place before it began",
         {LogIn(), Say("hunter2"), Wait(2), Begin(K::Never, "hunter2")},
         {"a.txt: refuted throughout \"hunter2\" -- got \"hunter2\", which came 2 ms before "
          "the check began"}},
        {"a line never said passes at the scenario's end",
         {Begin(K::Never, "hunter2"), LogIn(), Say("hello"), Leave(), Wait(50), Quit()},
         {"a.txt: refuted throughout \"hunter2\" -- not said in 50 ms"}},
    };
    // In the login case the bot logs in at 4 ms but the check is finished at 7, the time its
    // message gives. The refute begun at 7 then sees "hunter2", said at 4, "3 ms before", because
    // a taken login puts the place at the login.
    for (const Case& c : cases) {
        World w;
        // Only Wait steps move this clock, so every time in an expected line is a sum of Waits.
        FakeClock clock;
        Checks& checks = w.verdict.checks;
        checks.setClock(&clock);
        // The login check's message names the bot by this name.
        w.chat.setBotName("Tester");
        // All checks of one case read from this single place, as one script's checks would.
        const std::uint64_t place = checks.addPlace();
        // last is the id of the check begun most recently; RunOn finishes that one.
        std::uint64_t last = 0;
        for (const Step& step : c.steps) {
            switch (step.op) {
            case Step::LogIn:
                checks.loggedIn();
                break;
            case Step::Say:
                checks.hear(step.text);
                // A heard line can end a check at once: the Never cases log without any RunOn,
                // their end coming from here or from the call after a Begin.
                checks.endBrokenLimits(w.chat);
                break;
            case Step::Leave:
                checks.connectionEnded();
                // The connection is marked ended before what waits is failed with this reason;
                // Never checks, and checks begun before any login, stay waiting.
                checks.failWaiting(w.chat, CheckEnd::BotGone, "the bot disconnected");
                break;
            case Step::Begin:
                last = checks.begin("a.txt", 1, step.text, step.kind, place, step.ms);
                checks.endBrokenLimits(w.chat);
                break;
            case Step::RunOn:
                checks.finish(w.chat, last);
                break;
            case Step::Wait:
                clock.ms += step.ms;
                break;
            case Step::Quit:
                // Quit ends whatever still waits; a Never check that saw nothing passes with the
                // time since it began, 50 ms in its case.
                checks.failWaiting(w.chat, CheckEnd::Quit);
                break;
            }
        }
        EXPECT_EQ(w.logLines(), c.log) << c.name;
    }
}

} // namespace
} // namespace robotenv::test
