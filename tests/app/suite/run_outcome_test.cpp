#include "app/suite/run_outcome.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

namespace robotenv {
namespace {

using Lines = std::vector<std::string>;

constexpr int kExited0 = 0;
constexpr int kExited1 = 1 << 8;

std::string Report(const std::string& cases) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites>\n  <testsuite name=\"robotenv "
           "scenario\">\n" +
           cases + "  </testsuite>\n</testsuites>\n";
}

const std::string kPassed = "    <testcase classname=\"s.txt\" name=\"line 1: /awaitlogin\" "
                            "time=\"0.080\"/>\n";
const std::string kFailed =
    "    <testcase classname=\"acts/a.txt\" name=\"line 3: /await pong\" time=\"2.000\">\n"
    "      <failure type=\"failed check\" message=\"acts/a.txt: awaited &quot;pong&quot; -- timed "
    "out after 2000 ms\">The bot&apos;s last lines:&#10;PONG</failure>\n    </testcase>\n";
const std::string kScriptError =
    "    <testcase classname=\"s.txt\" name=\"line 4: malformed command &quot;/t&quot; -- "
    "skipping\" time=\"0.000\">\n      <failure type=\"script error\" message=\"s.txt: malformed "
    "command &quot;/t&quot; -- skipping\">s.txt: malformed command</failure>\n    </testcase>\n";
const std::string kTranscript = "0.1 > Connection from [127.0.0.1]\n0.2 < \\x03\\x04bot\\r\\n\n"
                                "0.3 < ***\\r\\n\n0.4 < PONG\\r\\n\n";

RunFacts Facts() {
    RunFacts f;
    f.scenario = {"suite/s.txt", "suite", "s.txt"};
    f.name = "suite/s.txt";
    f.seconds = 2.5;
    f.serverStatus = kExited1;
    f.transcript = kTranscript;
    return f;
}

TEST(JudgeRun, APassedRunIsItsServersCases) {
    RunFacts f = Facts();
    f.serverStatus = kExited0;
    f.report = Report(kPassed);
    const Outcome o = JudgeRun(f);
    EXPECT_TRUE(o.passed);
    EXPECT_EQ(o.cases.size(), 1u);
    EXPECT_EQ(o.details, Lines{});
    EXPECT_EQ(ResultLine(o), "PASS suite/s.txt (1/1 checks, 2.50 s)");
}

TEST(JudgeRun, EachFailureNamesItsFileAndLineWhereTheUserFindsThem) {
    RunFacts f = Facts();
    f.report = Report(kPassed + kFailed + kScriptError);
    const Outcome o = JudgeRun(f);
    EXPECT_FALSE(o.passed);
    EXPECT_EQ(ResultLine(o), "FAIL suite/s.txt (1/2 checks, 2.50 s)");
    EXPECT_EQ(o.details, (Lines{"  suite/acts/a.txt:3: awaited \"pong\" -- timed out after 2000 ms",
                                "    The bot's last lines:", "      PONG",
                                "  suite/s.txt:4: malformed command \"/t\" -- skipping"}));
}

TEST(JudgeRun, AScenarioWithACheckErrorDoesNotRun) {
    RunFacts f = Facts();
    f.serverStatus.reset();
    f.transcript.clear();
    f.checkErrors = {{"s.txt", 2, "unknown command \"/awiat\" (did you mean /await?)"},
                     {"s.txt", 0, "Unable to open script s.txt: No such file or directory"}};
    const Outcome o = JudgeRun(f);
    EXPECT_FALSE(o.passed);
    EXPECT_EQ(ResultLine(o), "FAIL suite/s.txt (0/0 checks, 2.50 s)");
    ASSERT_EQ(o.cases.size(), 2u);
    EXPECT_EQ(o.cases[0].name, "line 2: unknown command \"/awiat\" (did you mean /await?)");
    EXPECT_EQ(o.cases[0].type, "check error");
    EXPECT_EQ(o.cases[0].body, "s.txt:2: unknown command \"/awiat\" (did you mean /await?)");
    EXPECT_EQ(o.details,
              (Lines{"  suite/s.txt:2: unknown command \"/awiat\" (did you mean /await?)",
                     "  suite/s.txt: Unable to open script s.txt: No such file or directory"}));
}

TEST(JudgeRun, AServerThatEndsWithoutAVerdictFailsWithTheEndsOfItsLogAndTheTranscript) {
    const Lines withLastLines = {"  suite/s.txt: the server ended with signal 9 (Killed) without a "
                                 "verdict",
                                 "    The bot's last lines:",
                                 "      \\x03\\x04bot",
                                 "      ***",
                                 "      PONG",
                                 "    The server's log ends:",
                                 "      Listening on 127.0.0.1:4000"};
    RunFacts killed = Facts();
    killed.serverStatus = SIGKILL;
    killed.serverLastLines = {"Listening on 127.0.0.1:4000"};
    EXPECT_EQ(JudgeRun(killed).details, withLastLines);

    // The suite's own reason wins over the status it brought about.
    RunFacts late = killed;
    late.serverTrouble = "the server still ran 10 s after its deadline of 60 s";
    late.transcript.clear();
    const Outcome o = JudgeRun(late);
    ASSERT_EQ(o.cases.size(), 1u);
    EXPECT_EQ(o.cases[0].message, late.serverTrouble);
    EXPECT_EQ(o.cases[0].body, "Listening on 127.0.0.1:4000");
    EXPECT_EQ(o.details[1], "    The bot sent nothing.");
}

TEST(JudgeRun, ABotThatEndsBeforeTheScenarioIsSaidWithItsStatusAndStandardError) {
    struct Case {
        const char* what;
        int botEnd;
        bool unstartable;
        std::string report;
        int serverStatus;
        Lines details;
    };
    const Case cases[] = {
        {"a crash fails a scenario that passed",
         139 << 8,
         false,
         Report(kPassed),
         kExited0,
         {"  suite/s.txt: the bot ended before the scenario did: status 139, that of a command "
          "ended by signal 11 (Segmentation fault)",
          "  The bot's standard error ends:", "    line 1", "    line 2"}},
        {"a bot that leaves by itself fails nothing, but is said when the run fails",
         kExited0,
         false,
         Report(kFailed),
         kExited1,
         {"  suite/acts/a.txt:3: awaited \"pong\" -- timed out after 2000 ms",
          "    The bot's last lines:", "      PONG",
          "  The bot ended before the scenario did: status 0", "  The bot's standard error ends:",
          "    line 1", "    line 2"}},
        {"a command the shell cannot find",
         127 << 8,
         true,
         Report(kPassed),
         kExited0,
         {"  suite/s.txt: the bot command cannot be started: the shell ended with status 127",
          "  The bot's standard error ends:", "    line 1", "    line 2"}},
    };
    for (const Case& c : cases) {
        RunFacts f = Facts();
        f.report = c.report;
        f.serverStatus = c.serverStatus;
        f.botEarlyEnd = c.botEnd;
        f.botUnstartable = c.unstartable;
        f.botStderr = "line 1\nline 2\n";
        const Outcome o = JudgeRun(f);
        EXPECT_FALSE(o.passed) << c.what;
        EXPECT_EQ(o.details, c.details) << c.what;
        EXPECT_EQ(o.botStderr, f.botStderr) << c.what;
    }
}

} // namespace
} // namespace robotenv
