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
    const auto passed = checks.begin("a.txt", 3, "pong");
    const auto failed = checks.begin("a.txt", 4, "never");
    for (int i = 1; i <= 7; ++i)
        checks.hear("line " + std::to_string(i));
    EXPECT_TRUE(checks.end(w.chat, passed, CheckEnd::Got, "pong"));
    checks.failWaiting(w.chat, CheckEnd::BotGone);
    // The await that was abandoned reports late: nothing changes.
    EXPECT_FALSE(checks.end(w.chat, failed, CheckEnd::TimedOut, {}, 100));
    EXPECT_FALSE(checks.end(w.chat, passed, CheckEnd::TimedOut, {}, 100));

    EXPECT_EQ(checks.count(), 2);
    EXPECT_EQ(checks.passed(), 1);
    EXPECT_EQ(checks.failed(), 1);
    const Check& kept = checks.kept().back();
    EXPECT_EQ(kept.message, "a.txt: awaited \"never\" -- the bot disconnected");
    EXPECT_EQ(kept.lastBotLines, (Lines{"line 3", "line 4", "line 5", "line 6", "line 7"}));
    EXPECT_TRUE(checks.kept().front().lastBotLines.empty()) << "a passed check keeps none";
    ASSERT_EQ(w.log().size(), 2u);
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
    checks.begin("a.txt", 1, "", CheckKind::Login);
    checks.begin("a.txt", 2, "", CheckKind::Close);
    checks.begin("a.txt", 3, "spam", CheckKind::Silence);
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
        w.verdict.checks.begin("a.txt", 1, "x");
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
    const auto reader = checks.addReader();
    checks.hear("pong");
    // Within one connection, a line said before the check counts.
    const auto early = checks.begin("a.txt", 1, "pong", CheckKind::Contains, reader, 1000);
    EXPECT_TRUE(checks.find(early)->decided);
    checks.hear("pong again");
    first.hangUp();
    FakeBot second(w);
    second.logIn();
    const auto late = checks.begin("a.txt", 2, "pong", CheckKind::Contains, reader, 1000);
    EXPECT_FALSE(checks.find(late)->decided) << "the first bot's line is not the second's answer";
    checks.hear("pong from the second");
    EXPECT_TRUE(checks.find(late)->decided);
    EXPECT_EQ(checks.find(late)->decidedBy, "pong from the second");
}

} // namespace
} // namespace robotenv::test
