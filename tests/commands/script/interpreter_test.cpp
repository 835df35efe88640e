#include "commands/script/interpreter.h"

#include "commands/script/flow.h"

#include "support/fakes.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace robotenv::test {
namespace {

using Lines = std::vector<std::string>;

// TestBot logged in and in "Public Chat 1", alone in the roster; the script
// that runs the lines is demo.txt.
struct Interpreter : ::testing::Test {
    World w;
    FakeBot bot{w};
    // Shared across every run of a test, so sleepMs keeps the value the last line left.
    ScriptLinePause pause;

    // The log is cleared after the login, so a test's log holds only the lines it runs.
    explicit Interpreter(const std::string& botName = "TestBot") {
        bot.logIn(botName);
        w.log().clear();
    }

    int run(const std::string& text) {
        // A copy, because ExecuteScriptLine takes a writable char*; 7 is the line number that
        // warnings quote.
        std::string line = text;
        return ExecuteScriptLine(w.scope, "demo.txt", 7, line.data(), pause);
    }
    // What the bot received since the last call, one entry per CR LF line.
    Lines received() {
        Lines lines;
        std::string wire = bot.take();
        for (std::size_t end; (end = wire.find("\r\n")) != std::string::npos;
             wire.erase(0, end + 2))
            lines.push_back(wire.substr(0, end));
        EXPECT_EQ(wire, "") << "a line without its CR LF";
        return lines;
    }
    Lines takeLog() {
        Lines taken = w.logLines();
        w.log().clear();
        return taken;
    }
};

struct Case {
    std::string line;
    Lines sent;
    Lines log;
    // 1 when the script goes on; /ex gives 0 when its start succeeds.
    int result = 1;
};

TEST_F(Interpreter, ClassifiesLines) {
    // Only a line starting with a digit goes to the bot as it is, with %s and %d untouched; a
    // first byte outside 0-9 does nothing. A blank before the "/" gets only a warning. Command
    // words match in any case and by a longer or shorter form, as /I, /er, /tease and /chann show.
    const Case cases[] = {
        {"2000 NULL", {"2000 NULL"}, {"2000 NULL"}},
        {"1018 INFO \"100%s %d\"", {"1018 INFO \"100%s %d\""}, {"1018 INFO \"100%s %d\""}},
        {"", {}, {}},
        {" /i indented", {}, {"demo.txt: warning: line 7 does not run: blanks before its \"/\""}},
        {"hello", {}, {}},
        {"# /i a comment", {}, {}},
        {"\xb2"
         "000 not a digit",
         {},
         {}},
        {"/un Bob", {}, {}},
        {"/I Hi", {"1018 INFO \"Hi\""}, {"demo.txt: information: Hi"}},
        {"/info 50% done", {"1018 INFO \"50% done\""}, {"demo.txt: information: 50% done"}},
        {"/i ", {"1018 INFO \"\""}, {"demo.txt: information: "}},
        {"/er oops", {"1019 ERROR \"oops\""}, {"demo.txt: information: oops"}},
        {"/tease Bob 0 hi", {"1005 TALK Bob 0000 \"hi\""}, {"Public Chat 1: <Bob> hi"}},
        {"/chann The Void", {"1007 CHANNEL \"The Void\""}, {"TestBot joined channel: The Void"}},
        {"/chann ", {"1007 CHANNEL \"\""}, {"TestBot joined channel: "}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run(c.line), c.result) << c.line;
        EXPECT_EQ(received(), c.sent) << c.line;
        EXPECT_EQ(takeLog(), c.log) << c.line;
        // None of these lines pauses the script.
        EXPECT_EQ(pause.sleepMs, 0) << c.line;
    }
}

TEST_F(Interpreter, SleepAsksTheScriptToWait) {
    // /s reads a count of ms and allows two blanks before it. Text after the digits is ignored, as
    // in 1500ms. A negative value, a missing value or text that is not a number gives 0.
    const std::pair<const char*, long> cases[] = {
        {"/s 500", 500}, {"/S 500", 500},   {"/sleep 500", 500}, {"/s  1500ms", 1500},
        {"/s -5", 0},    {"/s nothing", 0}, {"/s ", 0},
    };
    for (const auto& [line, ms] : cases) {
        EXPECT_EQ(run(line), 1) << line;
        EXPECT_EQ(pause.sleepMs, ms) << line;
    }
    EXPECT_EQ(received(), Lines{});
    EXPECT_EQ(takeLog(), Lines{});
}

TEST_F(Interpreter, StartsFurtherScripts) {
    struct Start {
        std::string line;
        int result;
        std::pair<std::string, int> started;
        std::string log;
    };
    // "/r N FILE" passes N and the name, and /ex returns 0. Worked rows: "/r  5 x.txt" reads 5 as
    // the number yet keeps "5 x.txt" as the name, and "soon" reads as 0.
    const Start cases[] = {
        {"/r 3 next.txt", 1, {"next.txt", 3}, "demo.txt: loading script next.txt"},
        {"/ex 0 next.txt", 0, {"next.txt", 0}, "demo.txt: loading script next.txt and terminating"},
        {"/r 0 my script.txt", 1, {"my script.txt", 0}, "demo.txt: loading script my script.txt"},
        {"/r  5 x.txt", 1, {"5 x.txt", 5}, "demo.txt: loading script 5 x.txt"},
        {"/r -2 x.txt", 1, {"x.txt", -2}, "demo.txt: loading script x.txt"},
        {"/run soon x.txt", 1, {"x.txt", 0}, "demo.txt: loading script x.txt"},
    };
    for (const Start& c : cases) {
        w.scripts.started.clear();
        EXPECT_EQ(run(c.line), c.result) << c.line;
        EXPECT_EQ(w.scripts.started, (std::vector<std::pair<std::string, int>>{c.started}))
            << c.line;
        EXPECT_EQ(takeLog(), Lines{c.log}) << c.line;
    }
    // Starting scripts sends nothing to the bot.
    EXPECT_EQ(received(), Lines{});
}

TEST_F(Interpreter, FailuresAreLoggedAndTheScriptGoesOn) {
    // Every row returns 1 and sends nothing. The logged texts quote the fields that were read,
    // with blanks for the missing ones, and an unknown command word is quoted only to its first 15
    // characters.
    const Case cases[] = {
        {"/ch Lobby", {}, {"demo.txt: unrecognized command \"/ch Lobby\""}},
        {"/nothing-here-at-all", {}, {"demo.txt: unrecognized command \"/nothing-here-a\""}},
        {"/", {}, {"demo.txt: unrecognized command \"/\""}},
        {"/s500", {}, {"demo.txt: malformed command \"/s500\" -- skipping"}},
        {"/info", {}, {"demo.txt: malformed command \"/info\" -- skipping"}},
        {"/r 5", {}, {"demo.txt: incomplete script load line \"/r 5\""}},
        {"/ex 5", {}, {"demo.txt: incomplete script load line \"/ex 5\""}},
        {"/j Alice 0", {}, {"demo.txt: malformed user \"Alice 0   \""}},
        {"/us Alice 0 CHAT extra", {}, {"demo.txt: malformed user \"Alice 0 CHAT extra \""}},
        {"/j Alice 0 CHAT a b c", {}, {"demo.txt: malformed user \"Alice 0 CHAT a b c\""}},
        {"/t Alice 0", {}, {"demo.txt: malformed user message \"Alice 0   \""}},
        {"/w Alice", {}, {"demo.txt: malformed user message \"Alice    \""}},
        {"/em ", {}, {"demo.txt: malformed user message \"    \""}},
        {"/k Bob", {}, {"demo.txt: malformed boot \"Bob    \""}},
        {"/b Bob", {}, {"demo.txt: malformed boot \"Bob    \""}},
        {"/chang Bob", {}, {"demo.txt: malformed boot \"Bob    \""}},
        {"/chang Nobody 12", {}, {"demo.txt: unable to edit user Nobody: user does not exist!"}},
        // An empty name is as malformed as a missing field.
        {"/j  0 CHAT", {}, {"demo.txt: malformed user \" 0 CHAT  \""}},
        {"/t  Bob hi", {}, {"demo.txt: malformed user message \" Bob hi  \""}},
        {"/w  0 psst", {}, {"demo.txt: malformed user message \" 0 psst  \""}},
        {"/k  Alice why", {}, {"demo.txt: malformed boot \" Alice why  \""}},
        {"/chang  12", {}, {"demo.txt: malformed boot \" 12   \""}},
        {"/l ", {}, {"demo.txt: malformed command \"/l \" -- skipping"}},
        {"/l Carol",
         {},
         {"Unable to relinquish memory for username Carol -- not found",
          "Unable to delete Carol from user list -- not found",
          "demo.txt: user deleted by \"/l Carol\" not in list!"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run(c.line), 1) << c.line;
        EXPECT_EQ(received(), c.sent) << c.line;
        EXPECT_EQ(takeLog(), c.log) << c.line;
    }
    // None of the failing lines started a script or changed the roster.
    EXPECT_TRUE(w.scripts.started.empty());
    EXPECT_EQ(w.chat.users().size(), 1u);
    EXPECT_EQ(w.chat.userCount(), 1);
}

TEST_F(Interpreter, AScriptThatCannotStartIsLoggedAndTheCurrentOneGoesOn) {
    // Every start now fails, yet /r and /ex both return 1, so the current script goes on.
    w.scripts.fail = true;
    EXPECT_EQ(run("/r 0 next.txt"), 1);
    EXPECT_EQ(run("/ex 0 next.txt"), 1);
    EXPECT_EQ(takeLog(), (Lines{
                             "demo.txt: loading script next.txt",
                             "demo.txt: unable to start new script thread for \"next.txt\"",
                             "demo.txt: loading script next.txt and terminating",
                             "demo.txt: unable to start new script thread for \"next.txt\"",
                         }));
    const std::string longName(300, 'n');
    EXPECT_EQ(run("/r 0 " + longName), 1);
    // The quoted name is cut to 256 characters.
    EXPECT_EQ(takeLog().back(), "demo.txt: unable to start new script thread for \"" +
                                    longName.substr(0, 256) + "\"");
}

// A line that would pass 255 characters keeps its ending: the text gives way.
// The log's own lines are cut.
TEST_F(Interpreter, LinesBuiltLongerThan255CharactersKeepTheirEnding) {
    const std::string text(300, 'x');
    run("/i " + text);
    // 11 characters of "1018 INFO \"", 243 x's and the closing quote make 255.
    EXPECT_EQ(received(), Lines{"1018 INFO \"" + std::string(243, 'x') + "\""});
    EXPECT_EQ(takeLog(), Lines{("demo.txt: information: " + text).substr(0, 255)});

    run("/k Bob Alice " + text);
    // 44 characters before the text, 209 x's and ")." make 255.
    const std::string sentence =
        "Bob was kicked out of the channel by Alice (" + std::string(209, 'x') + ").";
    EXPECT_EQ(received(), Lines{sentence});
    // The kick sentence is already 255, so the log line matches what was sent.
    EXPECT_EQ(takeLog(), Lines{sentence});
}

// Lines run one after the other: each sees what the ones before it left.
struct Step {
    std::string line;
    Lines sent;
    Lines log;
};

// Checks the sent lines and the log after each line, so a failure names the line that caused it.
void RunSteps(Interpreter& t, const std::vector<Step>& steps) {
    for (const Step& s : steps) {
        t.run(s.line);
        EXPECT_EQ(t.received(), s.sent) << s.line;
        EXPECT_EQ(t.takeLog(), s.log) << s.line;
    }
}

TEST_F(Interpreter, UsersJoinSpeakAndLeave) {
    // Worked rows: "zz" gives flags 0000 on /us but 0010 on /t, and /em keeps all five digits of
    // 1ffff. "/chang Bob nothing" sets 10. Names match in any case, as ALICE and aLiCe show, and
    // the leave line carries the state /chang set.
    RunSteps(*this,
             {
                 {"/j Alice 0 CHAT",
                  {"1002 JOIN Alice 0000 [CHAT]"},
                  {"Alice created on CHAT with flags 0000"}},
                 {"/us Bob zz W2BN",
                  {"1001 USER Bob 0000 [W2BN]"},
                  {"Bob created on W2BN with flags 0000"}},
                 {"/t Alice zz a  b ",
                  {"1005 TALK Alice 0010 \"a  b \""},
                  {"Public Chat 1: <Alice> a  b "}},
                 {"/t Alice 0 ", {"1005 TALK Alice 0000 \"\""}, {"Public Chat 1: <Alice> "}},
                 {"/w Carol 1 psst", {"1004 WHISPER Carol 0001 \"psst\""}, {"<From: Carol> psst"}},
                 {"/em Alice 1ffff waves",
                  {"1023 EMOTE Alice 1ffff \"waves\""},
                  {"Public Chat 1: <Alice waves>"}},
                 {"/b Bob Alice", {"Bob was banned by Alice."}, {"Bob was banned by Alice."}},
                 {"/k Bob Alice ",
                  {"Bob was kicked out of the channel by Alice."},
                  {"Bob was kicked out of the channel by Alice."}},
                 {"/chang ALICE 20",
                  {"1009 USER Alice 0020"},
                  {"demo.txt: user Alice changed state to 20"}},
                 {"/chang Bob nothing",
                  {"1009 USER Bob 0010"},
                  {"demo.txt: user Bob changed state to 10"}},
                 {"/l aLiCe", {"1003 LEAVE Alice 0020"}, {"Alice left channel Public Chat 1"}},
             });
    // Kicks and bans leave the roster as it was.
    ASSERT_EQ(w.chat.users().size(), 2u);
    // Alice's leave removed her; Bob stays second, after TestBot.
    EXPECT_EQ(w.chat.users()[1].name, "Bob");
    EXPECT_EQ(w.chat.userCount(), 2);
    EXPECT_EQ(w.userLines(), (Lines{"TestBot [CHAT]", "Bob [W2BN]"}));
}

// A bot named like a line of the user list: "x [y" is listed as "x [y [CHAT]".
struct BotNamedLikeAListLine : Interpreter {
    BotNamedLikeAListLine() : Interpreter("x [y") {}
};

// /l x must not take the bot's "x [y" line; the miss is logged and both list lines stay.
TEST_F(BotNamedLikeAListLine, LeavingAnAbsentUserKeepsTheBotsLine) {
    RunSteps(*this, {
                        {"/j Alice 0 CHAT",
                         {"1002 JOIN Alice 0000 [CHAT]"},
                         {"Alice created on CHAT with flags 0000"}},
                        {"/l x",
                         {},
                         {"Unable to relinquish memory for username x -- not found",
                          "Unable to delete x from user list -- not found",
                          "demo.txt: user deleted by \"/l x\" not in list!"}},
                    });
    EXPECT_EQ(w.userLines(), (Lines{"x [y [CHAT]", "Alice [CHAT]"}));
}

TEST_F(Interpreter, WorkedExample) {
    // The lines as the runner hands them over: the variables already replaced.
    RunSteps(*this, {
                        {"# demo", {}, {}},
                        {"/j Alice 0 CHAT",
                         {"1002 JOIN Alice 0000 [CHAT]"},
                         {"Alice created on CHAT with flags 0000"}},
                        {"/us Bob 2 CHAT",
                         {"1001 USER Bob 0002 [CHAT]"},
                         {"Bob created on CHAT with flags 0002"}},
                        {"/t Alice 0 Hi TestBot",
                         {"1005 TALK Alice 0000 \"Hi TestBot\""},
                         {"Public Chat 1: <Alice> Hi TestBot"}},
                        {"/em Alice x waves",
                         {"1023 EMOTE Alice 0010 \"waves\""},
                         {"Public Chat 1: <Alice waves>"}},
                        {"/s 1500", {}, {}},
                    });
    // /s 1500 leaves 1500 in sleepMs for the runner to wait on, and nothing is sent.
    EXPECT_EQ(pause.sleepMs, 1500);
    RunSteps(
        *this,
        {
            {"/chang Bob 12", {"1009 USER Bob 0012"}, {"demo.txt: user Bob changed state to 12"}},
            {"/k Bob Alice spamming",
             {"Bob was kicked out of the channel by Alice (spamming)."},
             {"Bob was kicked out of the channel by Alice (spamming)."}},
            {"/l bob", {"1003 LEAVE Bob 0012"}, {"Bob left channel Public Chat 1"}},
            {"/i 2 users left",
             {"1018 INFO \"2 users left\""},
             {"demo.txt: information: 2 users left"}},
            {"2000 NULL", {"2000 NULL"}, {"2000 NULL"}},
        });
    // TestBot and Alice remain after Bob left.
    EXPECT_EQ(w.chat.userCount(), 2);
    // /ex returns 0, so the current script ends once next.txt is started with 0.
    EXPECT_EQ(run("/ex 0 next.txt"), 0);
    EXPECT_EQ(received(), Lines{});
    EXPECT_EQ(takeLog(), Lines{"demo.txt: loading script next.txt and terminating"});
    EXPECT_EQ(w.scripts.started, (std::vector<std::pair<std::string, int>>{{"next.txt", 0}}));
}

// The operator's "Run script" starts the script as "/r 0 FILE" does, and only
// while a bot is logged in.
TEST(OperatorScript, StartsAtOnceWhileABotIsLoggedIn) {
    struct Case {
        const char* botState;
        bool startFails;
        std::vector<std::pair<std::string, int>> started;
        Lines log;
        std::string said;
    };
    // Rows: no bot; a bot connected but not logged in; a logged-in bot whose start succeeds; one
    // whose start fails. Only a logged-in bot reaches w.scripts, and the log then names "operator"
    // in place of a script. The status bar shows the outcome in every row.
    const Case cases[] = {
        {"none", false, {}, {}, "A bot must be logged in to run a script"},
        {"connected", false, {}, {}, "A bot must be logged in to run a script"},
        {"logged in",
         false,
         {{"my script.txt", 0}},
         {"operator: loading script my script.txt"},
         "Started script my script.txt"},
        {"logged in",
         true,
         {},
         {"operator: loading script my script.txt",
          "operator: unable to start new script thread for \"my script.txt\""},
         "Unable to start script my script.txt"},
    };
    for (const Case& c : cases) {
        World w;
        std::optional<FakeBot> bot;
        // A bot exists in every state except "none", and it logs in only in the logged-in rows.
        if (std::string(c.botState) != "none")
            bot.emplace(w);
        if (std::string(c.botState) == "logged in")
            bot->logIn();
        w.scripts.fail = c.startFails;
        // Clears the login's log lines, so only what runScript logs remains.
        w.log().clear();
        w.console.runScript("my script.txt");
        EXPECT_EQ(w.scripts.started, c.started) << c.botState;
        EXPECT_EQ(w.logLines(), c.log) << c.botState;
        EXPECT_EQ(w.status.message(), c.said) << c.botState;
    }
}

} // namespace
} // namespace robotenv::test
