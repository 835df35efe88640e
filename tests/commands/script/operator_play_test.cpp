#include "commands/operator/operator_input.h"
#include "commands/script/interpreter.h"

#include "support/fakes.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace robotenv::test {
namespace {

using Lines = std::vector<std::string>;

// A server with TestBot logged in and Bob in the roster, so that events about
// a listed user have one.
struct Played {
    World w;
    FakeBot bot{w};

    Played() {
        bot.logIn("TestBot");
        w.console.handleLine("Join Bob 2 CHAT");
        bot.take();
        w.log().clear();
    }

    int run(const std::string& text) {
        std::string line = text;
        ScriptLinePause pause;
        return ExecuteScriptLine(w.scope, "replay.txt", 3, line.data(), pause);
    }
    Lines users() const { return w.userLines(); }
};

struct Event {
    std::string line; // as the operator types it on standard input
};

// Each event the operator can give, and the box: a script's "/op" line does
// to the bot, the roster and the log exactly what the operator's line does.
TEST(OperatorEventsFromAScript, DoWhatTheOperatorsDo) {
    const Event events[] = {
        {"Ban Bob Alice spamming"}, {"Change state Bob 12"},  {"Channel The Void"},
        {"Emote Bob 0 waves"},      {"Error it broke"},       {"Information 50% done $users"},
        {"Join Alice 0 CHAT"},      {"Kick Bob Alice"},       {"Leave bob"},
        {"Raw 2000 NULL"},          {"Raw a note, not sent"}, {"Time"},
        {"Unban Bob Alice"},        {"User count"},           {"Talk Bob 0  two  blanks "},
        {"Whisper Bob 10 psst"},    {"Multi-channel off"},    {"Multi-channel on"},
    };
    for (const Event& e : events) {
        Played byHand;
        Played byScript;
        EXPECT_EQ(byHand.w.console.handleLine(e.line), "") << e.line;
        EXPECT_EQ(byScript.run("/op " + e.line), 1) << e.line;
        EXPECT_EQ(byScript.bot.take(), byHand.bot.take()) << e.line;
        EXPECT_EQ(byScript.w.log(), byHand.w.log()) << e.line;
        EXPECT_EQ(byScript.users(), byHand.users()) << e.line;
        EXPECT_EQ(byScript.w.chat.userCount(), byHand.w.chat.userCount()) << e.line;
        EXPECT_EQ(byScript.w.chat.multiChannel(), byHand.w.chat.multiChannel()) << e.line;
        EXPECT_EQ(byScript.w.verdict.scriptErrors.count(), 0) << e.line;
    }
}

TEST(OperatorEventsFromAScript, LabelsAreMatchedWholeInAnyLetterCase) {
    Played p;
    EXPECT_EQ(p.run("/op CHANGE STATE Bob 12"), 1);
    EXPECT_EQ(p.run("/OP join Carol 0 CHAT"), 1);
    EXPECT_EQ(p.bot.take(), "1009 USER Bob 0012\r\n1002 JOIN Carol 0000 [CHAT]\r\n");
    EXPECT_EQ(p.w.verdict.scriptErrors.count(), 0);
}

struct Failure {
    std::string line;
    Lines log;
};

// Each is counted against the verdict; nothing reaches the bot or the roster.
TEST(OperatorEventsFromAScript, AnUnknownOrDroppedEventIsAScriptError) {
    const Failure failures[] = {
        {"/op Change Bob 12", {"replay.txt: no operator event \"Change Bob 12\""}},
        {"/op Shout Bob", {"replay.txt: no operator event \"Shout Bob\""}},
        {"/op Multi-channel maybe", {"replay.txt: no operator event \"Multi-channel maybe\""}},
        {"/op Talk Bob 0", {"replay.txt: Talk needs NAME FLAGS TEXT: nothing was sent"}},
        {"/op Kick Bob", {"replay.txt: Kick needs NAME ACTOR [REASON]: nothing was sent"}},
        {"/op Leave", {"replay.txt: Leave needs NAME: nothing was sent"}},
        {"/op Join  0 CHAT", {"replay.txt: Join needs NAME FLAGS ICON: nothing was sent"}},
        {"/op", {"replay.txt: malformed command \"/op\" -- skipping"}},
    };
    for (const Failure& f : failures) {
        Played p;
        EXPECT_EQ(p.run(f.line), 1) << f.line;
        EXPECT_EQ(p.bot.take(), "") << f.line;
        EXPECT_EQ(p.w.logLines(), f.log) << f.line;
        EXPECT_EQ(p.users(), Lines({"TestBot [CHAT]", "Bob [CHAT]"})) << f.line;
        ASSERT_EQ(p.w.verdict.scriptErrors.count(), 1) << f.line;
        EXPECT_EQ(p.w.verdict.scriptErrors.kept().back().fault, ScriptFault::Line) << f.line;
        EXPECT_EQ(p.w.verdict.scriptErrors.kept().back().line, 3) << f.line;
    }
}

// As the console is closed without a bot, the event is dropped; an event
// that would be dropped anyway is told apart, as the line itself is wrong.
TEST(OperatorEventsFromAScript, WithoutABotTheEventIsDropped) {
    const struct {
        std::string line;
        ScriptFault fault;
    } cases[] = {
        {"/op Join Alice 0 CHAT", ScriptFault::State},
        {"/op Multi-channel off", ScriptFault::State},
        {"/op Time", ScriptFault::State},
        {"/op Talk Alice", ScriptFault::Line},
    };
    for (const auto& c : cases) {
        Played p;
        p.bot.hangUp();
        p.w.log().clear();
        const Lines users = p.users();
        EXPECT_EQ(p.run(c.line), 1) << c.line;
        EXPECT_EQ(p.users(), users) << c.line;
        ASSERT_EQ(p.w.verdict.scriptErrors.count(), 1) << c.line;
        EXPECT_EQ(p.w.verdict.scriptErrors.kept().back().fault, c.fault) << c.line;
        EXPECT_TRUE(p.w.chat.multiChannel()) << c.line;
    }
}

} // namespace
} // namespace robotenv::test
