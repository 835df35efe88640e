// A user the server knows is named as they joined, whatever the letter case
// the operator or a script typed: clients key their lists by that name.
#include "commands/script/interpreter.h"

#include "support/fakes.h"

#include <gtest/gtest.h>

#include <string>

namespace robotenv::test {
namespace {

// TestBot logged in, and Bob, who joined as "Bob" with flags 10.
struct WithBob {
    World w;
    FakeBot bot{w};

    WithBob() {
        bot.logIn("TestBot");
        w.console.handleLine("Join Bob 10 CHAT");
        bot.take();
        w.log().clear();
    }
    void runScriptLine(const std::string& text) {
        std::string line = text;
        ScriptLinePause pause;
        ExecuteScriptLine(w.scope, "demo.txt", 1, line.data(), pause);
    }
};

struct Case {
    const char* typed;  // the operator's line
    const char* script; // the script's line
    // What the bot gets from each: a script's kick and ban send the bare
    // sentence and leave the roster alone.
    std::string fromOperator;
    std::string fromScript;
};

TEST(KnownUsers, AreNamedAsTheyJoinedFromTheOperatorAndFromAScript) {
    const Case cases[] = {
        {"Leave bob", "/l BOB", "1003 LEAVE Bob 0010\r\n", "1003 LEAVE Bob 0010\r\n"},
        {"Kick bOB Op rude", "/k bob Op rude",
         "1018 INFO \"Bob was kicked out of the channel by Op (rude).\"\r\n"
         "1003 LEAVE Bob 0000\r\n",
         "Bob was kicked out of the channel by Op (rude).\r\n"},
        {"Ban BOB Op", "/b bob Op",
         "1018 INFO \"Bob was banned by Op.\"\r\n1003 LEAVE Bob 0000\r\n",
         "Bob was banned by Op.\r\n"},
        {"Change state bob 12", "/chang BOB 12", "1009 USER Bob 0012\r\n",
         "1009 USER Bob 0012\r\n"},
    };
    for (const Case& c : cases) {
        WithBob byHand;
        WithBob byScript;
        EXPECT_EQ(byHand.w.console.handleLine(c.typed), "") << c.typed;
        byScript.runScriptLine(c.script);
        EXPECT_EQ(byHand.bot.take(), c.fromOperator) << c.typed;
        EXPECT_EQ(byScript.bot.take(), c.fromScript) << c.script;
        // The log says the stored name too, and finds nothing missing.
        for (WithBob* run : {&byHand, &byScript}) {
            for (const std::string& line : run->w.logLines()) {
                EXPECT_EQ(line.find("bob"), std::string::npos) << c.typed << ": " << line;
                EXPECT_EQ(line.find("BOB"), std::string::npos) << c.typed << ": " << line;
                EXPECT_EQ(line.find("not found"), std::string::npos) << c.typed << ": " << line;
            }
            EXPECT_EQ(run->w.verdict.scriptErrors.count(), 0) << c.script;
        }
    }
}

} // namespace
} // namespace robotenv::test
