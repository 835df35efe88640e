/*
 * Tests JudgeRun. It turns the facts of one scenario run into an Outcome: pass or fail, a
 * JUnit-style case per check or error, and detail lines for the user. Those facts are the run's
 * records, the server's and bot's statuses, check errors and the tails of their output. ResultLine
 * gives the one-line summary. The helpers build check, verdict and end records, and the tests show
 * that only records and statuses decide a result, not the wording of the server's log.
 */
#include "app/suite/run_outcome.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>

namespace robotenv {
namespace {

using Lines = std::vector<std::string>;

// Wait statuses in the POSIX layout, where an exit code sits in the second byte; exit 1 is 1 << 8
// = 256.
constexpr int kExited0 = 0;
constexpr int kExited1 = 1 << 8;

// A check's start record: its id, the file and line it was written at, its command (/await unless
// given) and awaited text, not yet ended.
CheckRecord Begun(std::uint64_t id, std::string file, int line, std::string text,
                  std::string command = "/await") {
    CheckRecord check;
    check.id = id;
    check.file = std::move(file);
    check.line = line;
    check.command = std::move(command);
    check.text = std::move(text);
    return check;
}

// Copies a started check and marks it ended, building its message from file, awaited text and
// outcome; lastLines are the bot lines shown under a failure.
CheckRecord Ended(CheckRecord check, bool passed, std::string outcome,
                  std::vector<std::string> lastLines = {}) {
    check.ended = true;
    check.passed = passed;
    check.message = check.file + ": awaited \"" + check.text + "\" -- " + outcome;
    check.outcome = std::move(outcome);
    check.lastLines = std::move(lastLines);
    return check;
}

const CheckRecord kLogin = Begun(1, "s.txt", 1, "", "/awaitlogin");
const CheckRecord kPong = Begun(2, "acts/a.txt", 3, "pong");

// Feeds each record to a RunTally in the given order.
RunTally Tally(const std::vector<RunRecord>& records) {
    RunTally tally;
    for (const RunRecord& record : records)
        tally.take(record);
    return tally;
}

// The failed count is derived: Verdict(2, 1, 1) gives 2 checks, 1 passed, 2 - 1 = 1 failed and 1
// script error, ended by /quit, with no failure text.
VerdictRecord Verdict(int checks, int passed, int scriptErrors, std::string failure = {}) {
    return {checks, passed, checks - passed, scriptErrors, "/quit", std::move(failure)};
}

// Every run here is suite/s.txt in folder suite, lasting 2.5 s, with a server that exited 1 unless
// a test sets otherwise.
RunFacts Facts(const std::vector<RunRecord>& records) {
    RunFacts f;
    f.scenario = {"suite/s.txt", "suite", "s.txt"};
    f.name = "suite/s.txt";
    f.seconds = 2.5;
    f.serverStatus = kExited1;
    f.records = Tally(records);
    return f;
}

// A passing run: the login check starts and passes, the verdict counts 1 of 1, and the end record
// holds 0.
const std::vector<RunRecord> kPassedRun = {
    kLogin, Ended(kLogin, true, "bot logged in after 5 ms"), Verdict(1, 1, 0), EndRecord{0}};

TEST(JudgeRun, APassedRunIsTheChecksItsRecordsHold) {
    RunFacts f = Facts(kPassedRun);
    f.serverStatus = kExited0;
    const Outcome o = JudgeRun(f);
    EXPECT_TRUE(o.passed);
    ASSERT_EQ(o.cases.size(), 1u);
    // The classname is the check's file under the scenario's folder with '/' turned to '.', and
    // the name is its line and command.
    EXPECT_EQ(o.cases[0].classname, "suite.s.txt");
    EXPECT_EQ(o.cases[0].name, "line 1: /awaitlogin");
    EXPECT_EQ(o.details, Lines{});
    // Passed and total checks come from the verdict, and seconds print with two decimals.
    EXPECT_EQ(ResultLine(o), "PASS suite/s.txt (1/1 checks, 2.50 s)");
}

TEST(JudgeRun, EachFailureNamesItsFileAndLineWhereTheUserFindsThem) {
    const RunFacts f = Facts({kLogin, Ended(kLogin, true, "bot logged in after 5 ms"), kPong,
                              Ended(kPong, false, "timed out after 2000 ms", {"hello"}),
                              ErrorRecord{"s.txt", 4, "malformed command \"/t\" -- skipping",
                                          "s.txt: malformed command \"/t\" -- skipping"},
                              Verdict(2, 1, 1), EndRecord{1}});
    // Details list the failed check with the bot's last lines under it, then the script error,
    // each by folder path and line. The passed login is left out of details but is still one of
    // the three cases.
    const Outcome o = JudgeRun(f);
    EXPECT_FALSE(o.passed);
    EXPECT_EQ(ResultLine(o), "FAIL suite/s.txt (1/2 checks, 2.50 s)");
    EXPECT_EQ(o.details, (Lines{"  suite/acts/a.txt:3: awaited \"pong\" -- timed out after 2000 ms",
                                "    The bot's last lines:", "      hello",
                                "  suite/s.txt:4: malformed command \"/t\" -- skipping"}));
    ASSERT_EQ(o.cases.size(), 3u);
    EXPECT_EQ(o.cases[1].classname, "suite.acts.a.txt");
    EXPECT_EQ(o.cases[1].message, "acts/a.txt: awaited \"pong\" -- timed out after 2000 ms");
}

// A run's result is its records', whatever its server's log says: no log
// wording, renamed, faked by a bot or missing, is read back for it.
TEST(JudgeRun, TheServersLogWordsChangeNoResult) {
    // A failing run: pong's check fails, the verdict counts 1 of 2, and the end record holds 1.
    const std::vector<RunRecord> failedRun = {
        kLogin, Ended(kLogin, true, "bot logged in after 5 ms"), kPong,
        Ended(kPong, false, "the bot disconnected"), Verdict(2, 1, 0), EndRecord{1}};
    // Log endings that could mislead a reader of words; the third even imitates a verdict line
    // that disagrees with the failing run's records.
    const Lines logEndings[] = {
        {"Connection from 127.0.0.1 closed: the bot disconnected"},
        {"Link with 127.0.0.1 ended because the bot disconnected"},
        {"#Scenario finished: 1 checks, 1 passed, 0 failed, 0 script errors <faker> hi",
         "Connection from 127.0.0.1 closed: the scenario ended",
         "Scenario finished: 1 checks, 1 passed, 0 failed, 0 script errors"},
    };
    for (const auto& [records, status] :
         {std::pair{kPassedRun, kExited0}, std::pair{failedRun, kExited1}}) {
        RunFacts unlogged = Facts(records);
        unlogged.serverStatus = status;
        // The outcome without log lines is the reference each logged run must match field by
        // field.
        const Outcome expected = JudgeRun(unlogged);
        for (const Lines& log : logEndings) {
            SCOPED_TRACE(log.front());
            RunFacts logged = unlogged;
            logged.serverLastLines = log;
            const Outcome o = JudgeRun(logged);
            EXPECT_EQ(o.passed, expected.passed);
            EXPECT_EQ(ResultLine(o), ResultLine(expected));
            EXPECT_EQ(o.details, expected.details);
            ASSERT_EQ(o.cases.size(), expected.cases.size());
            for (std::size_t i = 0; i < o.cases.size(); ++i) {
                EXPECT_EQ(o.cases[i].name, expected.cases[i].name);
                EXPECT_EQ(o.cases[i].failed, expected.cases[i].failed);
                EXPECT_EQ(o.cases[i].message, expected.cases[i].message);
                EXPECT_EQ(o.cases[i].body, expected.cases[i].body);
            }
        }
    }
}

TEST(JudgeRun, AScenarioWithACheckErrorDoesNotRun) {
    RunFacts f = Facts({});
    // No status at all: the server never ran.
    f.serverStatus.reset();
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

TEST(JudgeRun, AServerThatEndsWithoutAVerdictLeavesItsWaitingChecksUnended) {
    RunFacts killed = Facts({kLogin, Ended(kLogin, true, "bot logged in after 5 ms"), kPong});
    // A raw status of 9 is death by signal 9, which the details name as Killed.
    killed.serverStatus = SIGKILL;
    killed.serverLastLines = {"Listening on 127.0.0.1:4000"};
    // The count still reads 1/2 from the checks begun, since no verdict came. Pong, begun and
    // never ended, is reported with the server's reason, and the server's log tail follows since
    // there is no verdict.
    Outcome o = JudgeRun(killed);
    EXPECT_EQ(ResultLine(o), "FAIL suite/s.txt (1/2 checks, 2.50 s)");
    EXPECT_EQ(o.details, (Lines{"  suite/acts/a.txt:3: /await pong never ended: the server ended "
                                "with signal 9 (Killed) without a verdict",
                                "  suite/s.txt: the server ended with signal 9 (Killed) without a "
                                "verdict",
                                "    The server's log ends:", "      Listening on 127.0.0.1:4000"}));

    // The suite's own reason wins over the status it brought about.
    RunFacts late = killed;
    // serverTrouble takes the place of the status text in both the unended check and the run's own
    // case, whose body then holds the server's log tail.
    late.serverTrouble = "the server still ran 10 s after its deadline of 60 s";
    o = JudgeRun(late);
    ASSERT_EQ(o.cases.size(), 3u);
    EXPECT_EQ(o.cases[1].message, "never ended: " + late.serverTrouble);
    EXPECT_EQ(o.cases[2].message, late.serverTrouble);
    EXPECT_EQ(o.cases[2].body, "Listening on 127.0.0.1:4000");
}

TEST(JudgeRun, EveryFailureOfARunWithNetworkFaultsNamesThemAndTheSeed) {
    // The settings record carries the network faults and their seed, which every failure then
    // notes.
    RunFacts f = Facts({SettingsRecord{"", {"split 1 3", "lag 20 10"}, 7}, kPong,
                        Ended(kPong, false, "timed out after 2000 ms"), Verdict(1, 0, 0)});
    const Outcome o = JudgeRun(f);
    const std::string note = "With the network faults split 1 3, lag 20 10 (--seed 7 repeats them)";
    // A failed check with no bot lines says so, and the fault note follows with the --seed value
    // that repeats the same faults.
    EXPECT_EQ(o.details, (Lines{"  suite/acts/a.txt:3: awaited \"pong\" -- timed out after 2000 ms",
                                "    The bot sent no line.", "    " + note}));
    ASSERT_EQ(o.cases.size(), 1u);
    EXPECT_EQ(o.cases[0].body, "The bot sent no line.\n" + note);
}

TEST(JudgeRun, ACheckOfAnOptionIsPlacedUnderTheOption) {
    const CheckRecord flood = Begun(1, "--flood", 0, "2000 0 3000", "/flood");
    CheckRecord broken = flood;
    broken.ended = true;
    broken.message = "--flood: flood limit \"2000 0 3000\" -- \"x\" came 5 ms too early";
    const Outcome o = JudgeRun(Facts({flood, broken, Verdict(1, 0, 0)}));
    // Such a check is named by option and value instead of file and line, and its classname is the
    // option itself.
    EXPECT_EQ(o.details[0], "  --flood 2000 0 3000: flood limit \"2000 0 3000\" -- \"x\" came 5 ms "
                            "too early");
    EXPECT_EQ(o.cases[0].classname, "--flood");
}

TEST(JudgeRun, ABotThatEndsBeforeTheScenarioIsSaidWithItsStatusAndStandardError) {
    struct Case {
        const char* what;
        int botEnd;
        bool unstartable;
        std::vector<RunRecord> records;
        int serverStatus;
        Lines details;
    };
    // Bot statuses are wait statuses too. 139 << 8 is exit code 139, which the details read as a
    // command ended by signal 11. 127 from the shell marks a command it could not start. A bot
    // that exits 0 fails nothing, but is still named because pong failed.
    const Case cases[] = {
        {"a crash fails a scenario that passed",
         139 << 8,
         false,
         kPassedRun,
         kExited0,
         {"  suite/s.txt: the bot ended before the scenario did: status 139, that of a command "
          "ended by signal 11 (Segmentation fault)",
          "  The bot's standard error ends:", "    line 1", "    line 2"}},
        {"a bot that leaves by itself fails nothing, but is said when the run fails",
         kExited0,
         false,
         {kPong, Ended(kPong, false, "timed out after 2000 ms", {"hello"}), Verdict(1, 0, 0)},
         kExited1,
         {"  suite/acts/a.txt:3: awaited \"pong\" -- timed out after 2000 ms",
          "    The bot's last lines:", "      hello",
          "  The bot ended before the scenario did: status 0", "  The bot's standard error ends:",
          "    line 1", "    line 2"}},
        {"a command the shell cannot find",
         127 << 8,
         true,
         kPassedRun,
         kExited0,
         {"  suite/s.txt: the bot command cannot be started: the shell ended with status 127",
          "  The bot's standard error ends:", "    line 1", "    line 2"}},
    };
    // In each case the run fails, and the outcome carries the bot's standard error exactly as
    // given, while the details show its lines.
    for (const Case& c : cases) {
        RunFacts f = Facts(c.records);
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
