/*
 * Tests SessionRecording, which follows the operator's console and the bot's link and writes the
 * session as a script to replay. The script has a header, /awaitlogin once a bot is logged in, /op
 * for each operator event and /awaitline for each line the bot sends. It also gets /s for longer
 * pauses, /awaitclose when the bot hangs up, and /quit last. Recorded ties a World, a FakeClock
 * and a FakeLineFile together, so a test drives the session and reads the lines afterwards. Later
 * tests read each written line back through LineAssembler to check the escaping, and check that
 * network faults set by script lines leave the scenario unchanged.
 */
#include "commands/recording/session_recording.h"

#include "commands/operator/operator_input.h"
#include "commands/script/interpreter.h"
#include "commands/script/line_assembly.h"
#include "core/version.h"
#include "support/fakes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace robotenv::test {
namespace {

using Lines = std::vector<std::string>;

// Keeps what the file holds where the test can read it after the file is
// gone: the lines written and the closing line after them.
struct FakeLineFile : LineFile {
    // The test's own vector. Each write rewrites it, so it holds the lines so far followed by the
    // newest closing line.
    Lines& content;
    Lines written;
    // The number of writes that succeed before one fails; a negative count never reaches zero, so
    // its writes never fail.
    int failAfter;
    FakeLineFile(Lines& into, int writable) : content(into), failAfter(writable) {}
    bool writeLine(std::string_view line, std::string_view closing) override {
        // Post-decrement: with failAfter 2 two writes pass and the third fails; with 0 the very
        // first fails.
        if (failAfter-- == 0)
            return false;
        written.emplace_back(line);
        // The closing line is not kept in written, so each write replaces the previous closing
        // line with the new one at the end.
        content = written;
        content.emplace_back(closing);
        return true;
    }
};

// The first line every scenario must start with; it names kAppName.
const std::string kHeader = "# Recorded on 2026-12-16 17:20:05 UTC by " + std::string(kAppName);

struct Recorded {
    World w;
    FakeClock clock;
    Lines file;
    // Members are built in declaration order, so w and clock exist before the recording takes
    // references to them.
    SessionRecording recording{w.chat, w.link, w.services, clock};
    FakeBot bot{w};

    // The default of -1 gives a file that never fails; a count gives that many good writes.
    void start(int writable = -1) {
        recording.start(std::make_unique<FakeLineFile>(file, writable), "scene.txt");
    }
    void operatorTypes(const std::string& line) { EXPECT_EQ(w.console.handleLine(line), ""); }
    // The CR LF is appended here, so each call sends one whole line.
    void botSays(const std::string& line) { bot.send(line + "\r\n"); }
    // Only the FakeClock moves; the recording sees the time when the next event comes.
    void after(int ms) { clock.ms += ms; }
};

// The scenario of a whole session, the bot's name and password nowhere in it.
TEST(SessionRecording, WritesTheSessionAsAScenario) {
    Recorded r;
    r.start();
    r.operatorTypes("Information before the login");
    r.after(700);
    r.bot.logIn("Pinger");
    r.after(1234);
    r.operatorTypes("Join Alice 0 CHAT");
    r.after(5);
    r.operatorTypes("Talk Alice 0 !ping");
    r.after(80);
    r.botSays("pong");
    r.after(300);
    r.botSays("/whoami");
    r.after(20);
    r.operatorTypes("Multi-channel off");
    r.after(25);
    r.operatorTypes("Time");
    r.after(44);
    r.operatorTypes("Leave Alice");
    r.recording.stop();
    // The operator line before the login is not written. Gaps before the bot's lines give no /s,
    // and short gaps give none either. A written pause is rounded to tens, so the 1234 ms before
    // Join gives /s 1230.
    EXPECT_EQ(r.file, Lines({
                          kHeader,
                          "/awaitlogin 10000",
                          "/s 1230",
                          "/op Join Alice 0 CHAT",
                          "/op Talk Alice 0 !ping",
                          "/awaitline 5000 pong",
                          "/awaitline 5000 /whoami",
                          // 20 ms and 25 ms are too short; with 44 ms they are 89.
                          "/op Multi-channel off",
                          "/op Time",
                          "/s 90",
                          "/op Leave Alice",
                          "/quit",
                      }));
    // After stop, recording() is false.
    EXPECT_FALSE(r.recording.recording());
}

// A bot logged in before start still opens the scenario with /awaitlogin.
TEST(SessionRecording, ABotAlreadyLoggedInBeginsTheScenarioAtOnce) {
    Recorded r;
    r.bot.logIn("Pinger");
    r.operatorTypes("Multi-channel off");
    r.start();
    r.after(60);
    r.botSays("hi");
    r.bot.hangUp();
    r.recording.stop();
    // A second stop writes nothing more.
    r.recording.stop();
    // The Multi-channel off given before start still appears right after /awaitlogin, and the
    // hang-up becomes /awaitclose 5000.
    EXPECT_EQ(r.file, Lines({kHeader, "/awaitlogin 10000", "/op Multi-channel off",
                             "/awaitline 5000 hi", "/awaitclose 5000", "/quit"}));
}

// After the hang-up, an operator line given before the new login is kept only as a comment naming
// its label. The new login gets a second /awaitlogin, and the 70 ms after it becomes /s 70.
TEST(SessionRecording, ABotThatComesBackIsAwaitedAgain) {
    Recorded r;
    r.bot.logIn("Pinger");
    r.start();
    r.bot.hangUp();
    FakeBot again(r.w);
    r.operatorTypes("Information too early");
    again.logIn("Pinger");
    r.after(70);
    r.operatorTypes("Time");
    r.recording.stop();
    EXPECT_EQ(r.file, Lines({kHeader, "/awaitlogin 10000", "/awaitclose 5000",
                             "# Left out, given before the bot logged in again: Information",
                             "/awaitlogin 10000", "/s 70", "/op Time", "/quit"}));
}

// With no login the scenario is a comment and /quit; the operator's line is not written.
TEST(SessionRecording, WithoutALoginTheScenarioSaysSo) {
    Recorded r;
    r.start();
    r.operatorTypes("Information nobody hears this");
    r.recording.stop();
    EXPECT_EQ(r.file, Lines({kHeader, "# No bot logged in while this was recorded.", "/quit"}));
}

TEST(SessionRecording, AFileThatFailsEndsTheRecording) {
    Recorded r;
    r.bot.logIn("Pinger");
    // start(2) lets the header and /awaitlogin through, and the third write, for Time, fails and
    // ends the recording.
    r.start(2);
    r.operatorTypes("Time");
    EXPECT_FALSE(r.recording.recording());
    EXPECT_EQ(r.w.log().back(), "Recording to scene.txt stopped: the file cannot be written");
    r.recording.stop();
    // The file still ends in /quit, because each good write left its closing line after it; the
    // later stop writes nothing.
    EXPECT_EQ(r.file, Lines({kHeader, "/awaitlogin 10000", "/quit"}));
}

// What each line's assembly gives back is the line as it was meant.
struct Assembled {
    std::string typed; // the operator's line, or the bot's with a "bot: " in front
    std::string meant; // the recorded line after its assembly
    std::string written;
};

TEST(SessionRecording, TextsComeBackByteForByte) {
    // longRaw is "2000 " and 249 characters, 254 in all; a Raw event is written as that line
    // itself, with no /op before it.
    const std::string longRaw = "2000 " + std::string(249, 'r');
    // longTalk is 254 characters, too long once "/op Talk " is put in front.
    const std::string longTalk = "Bob 0 " + std::string(248, 't');
    // A bot line of 300 characters is cut to its first 244 and written as an /await.
    const std::string longBotLine(300, 'b');
    const Assembled cases[] = {
        {"Talk Bob 0 costs $5 or $users", "/op Talk Bob 0 costs $5 or $users",
         "/op Talk Bob 0 costs \\$5 or \\$users"},
        {"Raw C:\\dir\\n", "/op Raw C:\\dir\\n", "/op Raw C:\\\\dir\\\\n"},
        {"Information # not a comment", "/op Information # not a comment",
         "/op Information # not a comment"},
        {"Talk Bob 0   three  blanks  ", "/op Talk Bob 0   three  blanks  ",
         "/op Talk Bob 0   three  blanks \\ "},
        {"Information ", "/op Information", "/op Information"},
        {"Raw " + longRaw, longRaw, longRaw},
        {"bot: a $botname \\ #", "/awaitline 5000 a $botname \\ #",
         "/awaitline 5000 a \\$botname \\\\ #"},
        {"bot: trailing ", "/awaitline 5000 trailing ", "/awaitline 5000 trailing\\ "},
        {"bot: ", "# The bot sent an empty line here.", "# The bot sent an empty line here."},
        {"bot: " + longBotLine, "/await 5000 " + longBotLine.substr(0, 244),
         "/await 5000 " + longBotLine.substr(0, 244)},
    };
    for (const Assembled& c : cases) {
        Recorded r;
        r.bot.logIn("Pinger");
        r.start();
        // rfind at 0 tests the "bot: " prefix, and substr(5) drops it.
        if (c.typed.rfind("bot: ", 0) == 0)
            r.botSays(c.typed.substr(5));
        else
            r.operatorTypes(c.typed);
        // Four lines: the header, /awaitlogin, the case's own line and the closing /quit, so
        // r.file[2] is the case's line.
        ASSERT_EQ(r.file.size(), 4u) << c.typed;
        EXPECT_EQ(r.file[2], c.written) << c.typed;
        LineAssembler assembler(r.file[2]);
        std::string line;
        // Every variable is read as "X", so a $name left unescaped would read back changed; "Talk
        // Bob 0   three  blanks  " must come back with both trailing blanks, and "Information "
        // without its one.
        ASSERT_TRUE(assembler.next(line, [](ScriptVariable) { return std::string("X"); }));
        EXPECT_EQ(line, c.meant) << c.typed;
        // cut() is false when the assembled line fit whole.
        EXPECT_FALSE(assembler.cut()) << c.typed;
    }

    // A text no script line holds makes the replay fail where it stood.
    Recorded r;
    r.bot.logIn("Pinger");
    r.start();
    // The scenario says the text is too long in a comment, and the /op line names only the event's
    // label.
    r.operatorTypes("Talk " + longTalk);
    EXPECT_EQ(r.file, Lines({kHeader, "/awaitlogin 10000",
                             "# The next event's text is longer than a script line holds: it "
                             "cannot be replayed.",
                             "/op (text too long to replay: Talk)", "/quit"}));
}

// The network's faults are the scripts' and the wire's: the scenario holds
// the bot's lines whole, however they came, and none of the fault lines.
TEST(SessionRecording, TheNetworksFaultsAndFloodLimitsLeaveItAlone) {
    World w;
    FakeClock clock;
    FakeAlarm alarm{clock};
    // FaultyNet wraps w.net, and the split fault is taken for the run. Pointing w.link's net and
    // faults at it makes every line the bot sends go through the faulty wire.
    FaultyNet wire{w.net, alarm, clock, 3};
    WireFaults split;
    split.take({NetFault::Kind::Split, 1, 3});
    wire.setRunFaults(split);
    w.link.net = &wire;
    w.link.faults = &wire;
    Lines file;
    SessionRecording recording{w.chat, w.link, w.services, clock};
    recording.start(std::make_unique<FakeLineFile>(file, -1), "scene.txt");
    FakeBot bot{w};
    bot.logIn("Pinger");
    // These script lines set a lag and a flood limit; they run through the interpreter and are not
    // written to the scenario.
    for (std::string line : {"/net lag 100 20", "/flood 1000 0 1500 drop"}) {
        ScriptLinePause pause;
        ExecuteScriptLine(w.scope, "net.txt", 1, line.data(), pause);
    }
    // "po" and "ng" arrive apart but make one line, "pong", while "one" and "two" arrive in a
    // single send.
    bot.send("po");
    bot.send("ng\r\n");
    bot.send("one\r\ntwo\r\n");
    recording.stop();
    // "one" goes beyond the limit, which cuts the bot off before "two".
    EXPECT_EQ(file, Lines({kHeader, "/awaitlogin 10000", "/awaitline 5000 pong",
                           "/awaitline 5000 one", "/awaitclose 5000", "/quit"}));
}

} // namespace
} // namespace robotenv::test
