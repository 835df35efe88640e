/*
 * Runs whole script files on the engine through the Runner fixture. Each run starts a file, steps
 * the harness clock through every turn until the script ends, and returns the simulated
 * milliseconds it took. Output to the bot is read from wire and bot.take together; logs and dialog
 * boxes show errors. The tests cover what each command sends and logs, variables, delays and
 * sleeps, ending scripts early, the 1 MiB size limit, a zero byte, and files that cannot be read.
 */
#include "commands/script/script_file.h"

#include "engine_harness.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace robotenv::test {
namespace {

using Lines = std::vector<std::string>;

// A script run on the engine, the test's clock moving to each of its
// moments; the bot is logged in and the log cleared.
struct Runner : ::testing::Test, EngineHarness {
    Runner() {
        // The scripts it starts are only noted.
        w.services.scripts = &w.scripts;
        w.log().clear();
    }

    // Starts the script and runs it to its end; the milliseconds it took.
    std::int64_t run(const std::string& name, int delaySeconds = 0) {
        const std::int64_t began = clock.ms;
        EXPECT_TRUE(engine.start(name, delaySeconds));
        runAll();
        // Each run must leave no script running.
        EXPECT_EQ(engine.running(), 0);
        return clock.ms - began;
    }
    // Exchanging empties wire, so the next call returns only newly sent bytes.
    std::string received() { return std::exchange(wire, {}) + bot.take(); }
};

TEST_F(Runner, WorkedExampleHandsOverWithEx) {
    const std::string demo = dir.write("demo.txt", "# demo\r\n"
                                                   "/j Alice 0 CHAT\r\n"
                                                   "/us Bob 2 CHAT\r\n"
                                                   "/t Alice 0 Hi $botname\r\n"
                                                   "/em Alice x waves\r\n"
                                                   "/s 1500\r\n"
                                                   "/chang Bob 12\r\n"
                                                   "/k Bob Alice spamming\r\n"
                                                   "/l bob\r\n"
                                                   "/i $users users left\r\n"
                                                   "2000 NULL\r\n"
                                                   "/ex 0 next.txt\r\n"
                                                   "/i never sent\r\n");
    // 1500 ms comes from the /s 1500; the /ex line ends the script, so "/i never sent" never runs.
    EXPECT_EQ(run(demo), 1500);
    EXPECT_EQ(received(), "1002 JOIN Alice 0000 [CHAT]\r\n"
                          "1001 USER Bob 0002 [CHAT]\r\n"
                          "1005 TALK Alice 0000 \"Hi TestBot\"\r\n"
                          "1023 EMOTE Alice 0010 \"waves\"\r\n"
                          "1009 USER Bob 0012\r\n"
                          "Bob was kicked out of the channel by Alice (spamming).\r\n"
                          "1003 LEAVE Bob 0012\r\n"
                          "1018 INFO \"2 users left\"\r\n"
                          "2000 NULL\r\n");
    EXPECT_EQ(w.logLines(), (Lines{
                           "Alice created on CHAT with flags 0000",
                           "Bob created on CHAT with flags 0002",
                           "Public Chat 1: <Alice> Hi TestBot",
                           "Public Chat 1: <Alice waves>",
                           demo + ": user Bob changed state to 12",
                           "Bob was kicked out of the channel by Alice (spamming).",
                           "Bob left channel Public Chat 1",
                           demo + ": information: 2 users left",
                           "2000 NULL",
                           demo + ": loading script next.txt and terminating",
                       }));
    // /ex hands next.txt over with its delay of 0.
    EXPECT_EQ(w.scripts.started, (std::vector<std::pair<std::string, int>>{{"next.txt", 0}}));
}

TEST_F(Runner, VariablesSeeWhatEarlierLinesDid) {
    const std::string name =
        dir.write("s.txt", "/chann Lobby\n/j Ann 0 CHAT\n/i $channel $users\n");
    run(name);
    // $channel and $users read the state left by the earlier lines: Lobby, and 2 once Ann has
    // joined.
    EXPECT_EQ(w.log().back(), name + ": information: Lobby 2");
}

// The delay is in seconds and sleeps are in milliseconds; 250 + 0 + 1 gives 251, and the -5 sleep
// adds nothing.
TEST_F(Runner, DelayAndSleeps) {
    struct Case {
        int delay;
        std::string text;
        std::int64_t took;
    };
    const Case cases[] = {
        {3, "", 3000},
        {0, "/s 250\n/s 0\n/s -5\n/s 1\n", 251},
        // A negative delay is no wait at all.
        {-1, "/s 10\n", 10},
    };
    for (const Case& c : cases)
        EXPECT_EQ(run(dir.write("s.txt", c.text), c.delay), c.took) << c.text;
}

TEST_F(Runner, AnEndedScriptRunsNothingMore) {
    const std::string name = dir.write("s.txt", "2000 A\n/s 10\n2000 B\n");
    ASSERT_TRUE(engine.start(name, 0));
    ASSERT_TRUE(engine.start(name, 5));
    ASSERT_TRUE(engine.start(dir / "missing.txt", 0));
    // One turn sends only the first line of the first copy before endAll.
    ASSERT_TRUE(turn());
    EXPECT_EQ(received(), "2000 A\r\n");
    w.dialogs.boxes.clear();
    engine.endAll();
    EXPECT_FALSE(alarm.ringsAt) << "nothing is left to wake";
    // After endAll no new script can be started.
    EXPECT_FALSE(engine.start(name, 0));
    advance(10000);
    EXPECT_EQ(received(), "");
    EXPECT_EQ(w.logLines(), Lines{"2000 A"});
    EXPECT_TRUE(w.dialogs.boxes.empty());
}

TEST_F(Runner, AFileIsReadWholeUpToOneMebibyte) {
    // Comments fill the file up to where its last line begins; that line has
    // no LF and runs all the same.
    auto script = [](std::size_t size) {
        const std::string last = "2000 END";
        const std::string comment = std::string("#").append(98, '-').append("\n");
        std::string text = "2000 FIRST\n";
        while (text.size() + comment.size() + last.size() + 2 <= size)
            text += comment;
        const std::size_t dashes = size - text.size() - last.size() - 2;
        text.append("#").append(dashes, '-').append("\n");
        return text + last;
    };
    run(dir.write("fits.txt", script(kMaxScriptFile)));
    EXPECT_EQ(received(), "2000 FIRST\r\n2000 END\r\n");
    EXPECT_TRUE(w.dialogs.boxes.empty());

    // One byte over the limit rejects the whole file with a box and a script error, and sends
    // nothing.
    const std::string large = dir.write("large.txt", script(kMaxScriptFile + 1));
    run(large);
    EXPECT_EQ(received(), "");
    ASSERT_EQ(w.dialogs.boxes.size(), 1u);
    EXPECT_EQ(w.dialogs.boxes[0].text,
              "Unable to open script " + large + ": file is larger than 1 MiB");
    EXPECT_EQ(w.verdict.scriptErrors.count(), 1);
}

TEST_F(Runner, TheTextEndsAtAZeroByte) {
    // 15 bytes keeps the zero byte and the line after it, which is never run.
    run(dir.write("z.txt", std::string("2000 A\n\0"
                                       "2000 B\n",
                                       15)));
    EXPECT_EQ(received(), "2000 A\r\n");
}

TEST_F(Runner, AnUnreadableFileIsAnErrorNotAnEmptyScript) {
    // A directory opens but cannot be read; taken for an empty script it
    // would let a scenario pass without running a single check.
    run(dir.path.string());
    EXPECT_EQ(received(), "");
    EXPECT_TRUE(w.log().empty());
    ASSERT_EQ(w.dialogs.boxes.size(), 1u);
    EXPECT_EQ(w.dialogs.boxes[0].text,
              "Unable to open script " + dir.path.string() + ": not a regular file");
    EXPECT_EQ(w.verdict.scriptErrors.count(), 1);
}

TEST_F(Runner, AnEmptyNameEndsAtOnce) {
    // An empty name ends at once, without waiting out the delay of 5 or showing a box.
    EXPECT_EQ(run("", 5), 0);
    EXPECT_TRUE(w.dialogs.boxes.empty());
    EXPECT_TRUE(w.log().empty());
}

TEST_F(Runner, AMissingFileIsShownInABox) {
    // 300 characters is too long for the system; the message cuts the name to 256 characters.
    const std::string longName = dir / std::string(300, 'm');
    struct Case {
        std::string name;
        std::string text;
    };
    const Case cases[] = {
        {dir / "missing.txt",
         "Unable to open script " + (dir / "missing.txt") + ": No such file or directory"},
        {longName, "Unable to open script " + longName.substr(0, 256) + ": File name too long"},
    };
    for (const Case& c : cases) {
        w.dialogs.boxes.clear();
        run(c.name);
        ASSERT_EQ(w.dialogs.boxes.size(), 1u) << c.name;
        EXPECT_EQ(w.dialogs.boxes[0].text, c.text);
        EXPECT_EQ(w.dialogs.boxes[0].icon, BoxIcon::Warning);
    }
    // The missing and too-long names each add one script error.
    EXPECT_EQ(w.verdict.scriptErrors.count(), 2) << "each counts against the verdict";
    EXPECT_EQ(received(), "");
    EXPECT_TRUE(w.log().empty());
}

} // namespace
} // namespace robotenv::test
