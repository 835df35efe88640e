// "robotenv test" as a CI job runs it: a suite of scenarios, each on a server
// of its own against a bot it starts, with the lines it prints, its exit
// status, the JUnit report as a real consumer reads it, and no process left.
#include "e2e/junit_consumer.h"
#include "e2e/running.h"
#include "e2e/suite_run.h"
#include "support/gcc12_restrict.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <thread>

namespace robotenv::e2e {
namespace {

using Lines = std::vector<std::string>;

// The example ping bot's script, for tests that start it themselves or name it in a --bot command.
const std::string kPingBot = std::string(ROBOTENV_SOURCE_DIR) + "/examples/ping_bot.py";

// What the test's bots share: they connect to the port they are given and
// log in as `name`, and read until a prompt comes, ending with status 0 when
// the connection does.
const std::string kLoggingIn = R"(import os, signal, socket, sys, time
def until(prompt):
    data = b""
    while prompt not in data:
        chunk = sock.recv(4096)
        if not chunk:
            sys.exit(0)
        data += chunk
def log_in(name):
    global sock
    sock = socket.create_connection((sys.argv[1], int(sys.argv[2])))
    sock.sendall(b"\x03\x04")
    until(b"Username:")
    sock.sendall(name + b"\r\n")
    until(b"Password:")
    sock.sendall(b"secret\r\n")
)";

// A bot whose scenario says what it does: it never comes for "never", ends
// at once with status 3 for "gone", dies killed on "!ping" for "crash", and
// answers "!ping" with "pong" otherwise.
const std::string kFixtureBot = kLoggingIn + R"(scenario = os.environ["ROBOTENV_SCENARIO"]
if scenario.endswith("never.txt"):
    time.sleep(600)
if scenario.endswith("gone.txt"):
    print("no config file", flush=True)
    sys.exit(3)
log_in(b"fixture")
while True:
    until(b'"!ping"')
    if scenario.endswith("crash.txt"):
        print("crashing", file=sys.stderr, flush=True)
        os.kill(os.getpid(), signal.SIGKILL)
    sock.sendall(b"pong\r\n")
)";

const char* const kPing = "/awaitlogin 10000\n/j Alice 0 CHAT\n/t Alice 0 !ping\n"
                          "/await 5000 pong\n/quit\n";

// Every suite of the report and its cases, as junitparser reads them.
const char* const kReadSuites = R"(
import sys
from junitparser import JUnitXml
from junitparser.junitparser import SystemErr
for suite in JUnitXml.fromfile(sys.argv[1]):
    err = suite.child(SystemErr)
    print(f"{suite.name}: tests={suite.tests} failures={suite.failures}"
          + (f" system-err={err.text!r}" if err is not None else ""))
    for case in suite:
        print(f"  {case.classname} | {case.name} | "
              + (" | ".join(f"{r.type}: {r.message}" for r in case.result) or "passed"))
)";

// A run's result line up to its time, which varies.
Lines ResultLines(const Lines& out) {
    // Keeps lines that start with PASS or FAIL and hold " checks, ", cut at the first ", ": "PASS
    // pass.txt (2/2 checks, …" gives "PASS pass.txt (2/2 checks". SKIP lines and the summary's
    // bare "FAIL NAME" headers are left out.
    Lines results;
    for (const std::string& line : out)
        if (line.starts_with("PASS ") || line.starts_with("FAIL ")) {
            if (line.find(" checks, ") != std::string::npos)
                results.push_back(line.substr(0, line.find(", ")));
        }
    // Sorted because scenarios run side by side end in no set order.
    std::sort(results.begin(), results.end());
    return results;
}

// The summary's lines about the failed run `name` up to those that name its
// files, which come last.
Lines FailureOf(const Lines& out, const std::string& name) {
    Lines block;
    // The block starts after the line that is exactly "FAIL NAME". A missing one gives a single
    // line naming the run, which no expected block equals.
    auto at = std::find(out.begin(), out.end(), "FAIL " + name);
    if (at == out.end())
        return {"no failure of " + name};
    // It ends at a blank line or at the "  Kept: " line that starts the run's file names.
    for (++at; at != out.end() && !at->empty() && !at->starts_with("  Kept: "); ++at)
        block.push_back(*at);
    return block;
}

// Against kFixtureBot, which reads its scenario's name, pass.txt passes and the other four fail in
// four ways. crash.txt's bot is killed on !ping. fail.txt awaits PONG while the bot says pong.
// never.txt's bot never connects. typo.txt misspells /await.
TEST(Suite, EachWayAScenarioFailsIsSaidWhereItLiesAndInTheReport) {
    test::ScriptDir dir;
    std::filesystem::create_directory(dir.path / "suite");
    dir.write("bot.py", kFixtureBot);
    dir.write("suite/pass.txt", kPing);
    dir.write("suite/crash.txt", kPing);
    dir.write("suite/fail.txt", "/awaitlogin 10000\n/t Alice 0 !ping\n/await 5000 pong\n"
                                "/awaitline 300 PONG\n/quit\n");
    dir.write("suite/never.txt", "/awaitlogin 1500\n/quit\n");
    dir.write("suite/typo.txt", "/awaitlogin 1000\n/awiat 100 pong\n/quit\n");
    const SuiteRun run = RunSuiteCommand(
        {"--bot", "python3 bot.py {host} {port}", "--junit", "report.xml", "suite"}, dir.path);
    // Failed scenarios give status 1, with nothing on standard error.
    EXPECT_EQ(run.status, 1) << run.text();
    EXPECT_EQ(run.errors, "");
    EXPECT_EQ(ResultLines(run.out),
              (Lines{"FAIL suite/crash.txt (1/3 checks", "FAIL suite/fail.txt (2/3 checks",
                     "FAIL suite/never.txt (0/1 checks", "FAIL suite/typo.txt (0/0 checks",
                     "PASS suite/pass.txt (2/2 checks"}))
        << run.text();
    // The nearest-line hint shows the bot's "pong" against the awaited "PONG".
    EXPECT_EQ(FailureOf(run.out, "suite/fail.txt"),
              (Lines{"  suite/fail.txt:4: awaited line \"PONG\" -- timed out after 300 ms",
                     "    The bot's last lines:", "      pong",
                     "    The bot's line nearest to what was awaited:", "      \"pong\""}));
    const Lines crash = FailureOf(run.out, "suite/crash.txt");
    // Only the first seven lines are compared; what the block holds after them is not checked.
    ASSERT_GE(crash.size(), 7u) << run.text();
    EXPECT_EQ(Lines(crash.begin(), crash.begin() + 7),
              (Lines{"  suite/crash.txt:4: awaited \"pong\" -- the bot disconnected",
                     "    The bot sent no line.",
                     "  suite/crash.txt:4: the bot disconnected unasked (the bot disconnected) -- "
                     "after line 4",
                     "    The bot sent no line.",
                     "  suite/crash.txt: the bot ended before the scenario did: status 137, that "
                     "of a command ended by signal 9 (Killed)",
                     "  The bot's standard error ends:", "    crashing"}));
    EXPECT_EQ(FailureOf(run.out, "suite/never.txt"),
              (Lines{"  suite/never.txt:1: awaited login -- timed out after 1500 ms",
                     "    The bot sent no line.",
                     "  suite/never.txt: no bot logged in during the scenario"}));
    EXPECT_EQ(FailureOf(run.out, "suite/typo.txt"),
              (Lines{"  suite/typo.txt:2: unknown command \"/awiat\" (did you mean /await?)"}));
    ASSERT_GE(run.out.size(), 2u);
    // The second-last line tells where the failed scenarios' files were kept; the last line is the
    // summary.
    EXPECT_TRUE(run.out[run.out.size() - 2].starts_with("The failed scenarios' files are kept in "));
    EXPECT_TRUE(run.out.back().starts_with("1 passed, 4 failed in ")) << run.out.back();

    const std::string report = ReadWithJunitparser(dir / "report.xml", kReadSuites);
    // Suites come in path order, so crash.txt's is first. Only its start is compared, as its
    // system-err text goes on after "crashing".
    const std::string crashErrors = report.substr(0, report.find('\n'));
    EXPECT_TRUE(crashErrors.starts_with("suite/crash.txt: tests=4 failures=3 system-err='crashing"))
        << report;
    // The rest is compared whole. Class names are the scenario's path with dots for slashes, and
    // each result shows its type and message.
    EXPECT_EQ(report.substr(report.find('\n') + 1),
              "  suite.crash.txt | line 1: /awaitlogin | passed\n"
              "  suite.crash.txt | line 4: /await pong | failed check: crash.txt: awaited \"pong\" -- the "
              "bot disconnected\n"
              "  suite.crash.txt | line 4: the bot disconnected unasked (the bot disconnected) | failed "
              "check: crash.txt: the bot disconnected unasked (the bot disconnected) -- after line "
              "4\n"
              "  suite.crash.txt | the bot | bot failure: the bot ended before the scenario did: status "
              "137, that of a command ended by signal 9 (Killed)\n"
              "suite/fail.txt: tests=3 failures=1\n"
              "  suite.fail.txt | line 1: /awaitlogin | passed\n"
              "  suite.fail.txt | line 3: /await pong | passed\n"
              "  suite.fail.txt | line 4: /awaitline PONG | failed check: fail.txt: awaited line \"PONG\" "
              "-- timed out after 300 ms\n"
              "suite/never.txt: tests=2 failures=2\n"
              "  suite.never.txt | line 1: /awaitlogin | failed check: never.txt: awaited login -- timed "
              "out after 1500 ms\n"
              "  suite.never.txt | the scenario's end | unfinished scenario: no bot logged in during the "
              "scenario\n"
              "suite/pass.txt: tests=2 failures=0\n"
              "  suite.pass.txt | line 1: /awaitlogin | passed\n"
              "  suite.pass.txt | line 4: /await pong | passed\n"
              "suite/typo.txt: tests=1 failures=1\n"
              "  suite.typo.txt | line 2: unknown command \"/awiat\" (did you mean /await?) | check "
              "error: unknown command \"/awiat\" (did you mean /await?)\n");
}

// Bots with one realistic bug each in what a failure shows of them, keyed by
// the scenario's name, and the same scenario passing a bot without the bug.
const std::string kShownBot = kLoggingIn + R"(name = os.path.basename(os.environ["ROBOTENV_SCENARIO"])
def drain():
    while sock.recv(4096):
        pass
log_in(b"shown")
if name.startswith("welcome"):
    sock.sendall(b"Welcome, Carol!" + (b"\r\n" if name == "welcome_ended.txt" else b""))
if name.startswith("pong"):
    until(b'"!ping"')
    sock.sendall(b"pong \r\n" if name == "pong_blank.txt" else b"pong\r\n")
if name.startswith("back"):
    sock.sendall(b"hello\r\n")
    drain()
    if name == "back_unlogged.txt":
        sock = socket.create_connection((sys.argv[1], int(sys.argv[2])))
        sock.sendall(b"\x03\x04")
    else:
        log_in(b"shown")
drain()
)";

// One row of the shown-failure table: a scenario file, its script, the expected result line and
// the expected failure block, which is empty for rows that pass.
struct ShownFailure {
    std::string file;
    std::string script;
    // The summary's result line up to its checks, and the lines below a
    // failed one.
    std::string result;
    Lines failure;
};

// kShownBot sends Welcome, Carol! with or without a line end; the line is awaited for 2000 ms.
const char* const kWelcome = "/awaitlogin 10000\n/awaitline 2000 Welcome, Carol!\n/quit\n";
// The bot answers !ping with pong, with or without a trailing space.
const char* const kPong = "/awaitlogin 10000\n/t Alice 0 !ping\n/awaitline 2000 pong\n/quit\n";
// The bot says hello and the scenario drops the connection; the second /awaitlogin needs the bot
// to log in again within 2000 ms.
const char* const kBack =
    "/awaitlogin 10000\n/awaitline 5000 hello\n/drop\n/awaitlogin 2000\n/quit\n";

// Rows come in pairs: a bot with the bug, then the same script passing without it. "Welcome,
// Carol!" is 15 bytes, the count the unended case must report. The blank at the end of "pong " is
// made visible by quoting the line.
const ShownFailure kShownFailures[] = {
    {"suite/welcome_unended.txt", kWelcome, "FAIL suite/welcome_unended.txt (1/2 checks",
     {"  suite/welcome_unended.txt:2: awaited line \"Welcome, Carol!\" -- timed out after 2000 ms",
      "    the bot sent 15 bytes with no line end: \"Welcome, Carol!\""}},
    {"suite/welcome_ended.txt", kWelcome, "PASS suite/welcome_ended.txt (2/2 checks", {}},
    {"suite/pong_blank.txt", kPong, "FAIL suite/pong_blank.txt (1/2 checks",
     {"  suite/pong_blank.txt:3: awaited line \"pong\" -- timed out after 2000 ms",
      "    The bot's last lines:", "      \"pong \"",
      "    The bot's line nearest to what was awaited:", "      \"pong \""}},
    {"suite/pong_plain.txt", kPong, "PASS suite/pong_plain.txt (2/2 checks", {}},
    // The lines of the connection before are not this one's.
    {"suite/back_unlogged.txt", kBack, "FAIL suite/back_unlogged.txt (2/3 checks",
     {"  suite/back_unlogged.txt:4: awaited login -- timed out after 2000 ms",
      "    The bot sent no line."}},
    {"suite/back_logged.txt", kBack, "PASS suite/back_logged.txt (3/3 checks", {}},
};

// Three run at a time, so the six rows' results are compared sorted.
TEST(Suite, AFailureShowsWhatTheBotSentOnItsConnectionAsItIs) {
    test::ScriptDir dir;
    std::filesystem::create_directory(dir.path / "suite");
    dir.write("bot.py", kShownBot);
    for (const ShownFailure& row : kShownFailures)
        dir.write(row.file, row.script);
    const SuiteRun run =
        RunSuiteCommand({"--bot", "python3 bot.py {host} {port}", "-j", "3", "suite"}, dir.path);
    EXPECT_EQ(run.status, 1) << run.text();
    Lines results;
    for (const ShownFailure& row : kShownFailures)
        results.push_back(row.result);
    // Expected results are sorted the same way ResultLines sorts the output.
    std::sort(results.begin(), results.end());
    EXPECT_EQ(ResultLines(run.out), results) << run.text();
    for (const ShownFailure& row : kShownFailures) {
        // Passing rows have no failure block to compare.
        if (row.failure.empty())
            continue;
        EXPECT_EQ(FailureOf(run.out, row.file), row.failure) << row.file;
    }
}

// Neither waits out its checks' time: a scenario with no check fails before
// its server starts, and one whose bot ended unlogged as soon as it ends.
TEST(Suite, AScenarioEndsAsSoonAsItsResultIsKnown) {
    test::ScriptDir dir;
    dir.write("bot.py", kFixtureBot);
    // gone.txt's bot prints a line and exits with status 3 before logging in, though the scenario
    // would await a login for 60000 ms. empty.txt holds only a comment, so it has no check.
    dir.write("gone.txt", "/awaitlogin 60000\n/quit\n");
    dir.write("empty.txt", "# to be written\n");
    const SuiteRun run = RunSuiteCommand(
        {"--bot", "python3 bot.py {host} {port}", "--deadline", "120", "gone.txt", "empty.txt"},
        dir.path);
    EXPECT_EQ(run.status, 1) << run.text();
    EXPECT_EQ(FailureOf(run.out, "empty.txt"),
              (Lines{"  empty.txt: makes no check, so it fails as a scenario"}));
    const Lines gone = FailureOf(run.out, "gone.txt");
    const Lines bot = {"  gone.txt: the bot ended before it logged in: status 3",
                       "    The bot's output ends:", "      no config file"};
    // The bot's block may sit anywhere in gone.txt's failure, so it is searched for as a run of
    // consecutive lines.
    EXPECT_NE(std::search(gone.begin(), gone.end(), bot.begin(), bot.end()), gone.end())
        << run.text();
}

TEST(Suite, ABotCommandThatCannotBeStartedStopsTheSuiteWithStatus2) {
    test::ScriptDir dir;
    dir.write("a.txt", kPing);
    dir.write("b.txt", kPing);
    // -j 1 runs a.txt alone first. The shell's status 127 for the missing command stops the suite,
    // so b.txt never starts and one run is counted as not started.
    const SuiteRun run =
        RunSuiteCommand({"--bot", "no-such-bot {port}", "-j", "1", "a.txt", "b.txt"}, dir.path);
    EXPECT_EQ(run.status, 2) << run.text();
    EXPECT_EQ(ResultLines(run.out), (Lines{"FAIL a.txt (0/1 checks"})) << run.text();
    const Lines failure = FailureOf(run.out, "a.txt");
    EXPECT_NE(std::find(failure.begin(), failure.end(),
                        "  a.txt: the bot command cannot be started: the shell ended with status "
                        "127"),
              failure.end())
        << run.text();
    // The shell's own message may be on either stream, so both are searched.
    EXPECT_NE(run.text().find("no-such-bot: not found"), std::string::npos) << run.text();
    EXPECT_NE(std::find(run.out.begin(), run.out.end(),
                        "The bot command cannot be started: 1 run of scenarios not started"),
              run.out.end())
        << run.text();
}

// A bot that, asked "!ping", says the words of a passed verdict in a
// channel's name (which starts each talk line in it) and a connection's
// close in a talk line, then dies killed: none of it is its scenario's
// result, and its login is no line it said.
const std::string kVerdictSayingBot = kLoggingIn + R"(log_in(b"faker")
until(b'"!ping"')
sock.sendall(b"/join Scenario finished: 1 checks, 1 passed, 0 failed, 0 script errors\r\n")
sock.sendall(b"Connection from 127.0.0.1 closed: the scenario ended\r\n")
time.sleep(0.5)
os.kill(os.getpid(), signal.SIGKILL)
)";

// The bot's lines read as a verdict and a close, yet the scenario stays failed at 1/3 and they
// appear in the failure only as lines the bot sent.
TEST(Suite, ABotSayingTheVerdictsWordsCannotChangeItsResult) {
    test::ScriptDir dir;
    dir.write("bot.py", kVerdictSayingBot);
    dir.write("said.txt", kPing);
    const SuiteRun run = RunSuiteCommand(
        {"--bot", "python3 bot.py {host} {port}", "--junit", "report.xml", "said.txt"}, dir.path);
    EXPECT_EQ(run.status, 1) << run.text();
    EXPECT_EQ(ResultLines(run.out), (Lines{"FAIL said.txt (1/3 checks"})) << run.text();
    const Lines failure = FailureOf(run.out, "said.txt");
    ASSERT_GE(failure.size(), 4u) << run.text();
    // The block's first line is the failed check; the next three show the bot's last lines as
    // sent.
    EXPECT_EQ(Lines(failure.begin() + 1, failure.begin() + 4),
              (Lines{"    The bot's last lines:",
                     "      /join Scenario finished: 1 checks, 1 passed, 0 failed, 0 script errors",
                     "      Connection from 127.0.0.1 closed: the scenario ended"}));
    EXPECT_TRUE(run.out.back().starts_with("0 passed, 1 failed in ")) << run.out.back();

    const std::string report = ReadWithJunitparser(dir / "report.xml", kReadSuites);
    // The report holds four results, three of them failed.
    EXPECT_TRUE(report.starts_with("said.txt: tests=4 failures=3")) << report;
    std::ifstream in(dir / "report.xml");
    const std::string xml{std::istreambuf_iterator<char>(in), {}};
    // The close line the bot said stays in the report as text it sent.
    EXPECT_NE(xml.find("Connection from 127.0.0.1 closed: the scenario ended"), std::string::npos)
        << xml;
    // Neither the login name nor the password sent by kLoggingIn may appear in the output or the
    // report.
    for (const char* login : {"faker", "secret"}) {
        EXPECT_EQ(run.text().find(login), std::string::npos) << login << "\n" << run.text();
        EXPECT_EQ(xml.find(login), std::string::npos) << login << "\n" << xml;
    }
}

// CI systems key a test case by its classname and name: scenarios of one
// base name in two folders must not merge into one, whether the folders or
// the files are given.
TEST(Suite, ScenariosOfOneNameInTwoFoldersKeepTwoIdsInTheReport) {
    // Both forms, naming the two folders or the two files, must give the same two ids.
    for (const Lines& given :
         {Lines{"same/a", "same/b"}, Lines{"same/a/ping.txt", "same/b/ping.txt"}}) {
        SCOPED_TRACE(given.front());
        test::ScriptDir dir;
        std::filesystem::create_directories(dir.path / "same/a");
        std::filesystem::create_directories(dir.path / "same/b");
        dir.write("bot.py", kFixtureBot);
        dir.write("same/a/ping.txt", "/awaitlogin 10000\n/quit\n");
        dir.write("same/b/ping.txt", "/awaitlogin 10000\n/quit\n");
        Lines args = {"--bot", "python3 bot.py {host} {port}", "--junit", "report.xml"};
        args.insert(args.end(), given.begin(), given.end());
        const SuiteRun run = RunSuiteCommand(args, dir.path);
        EXPECT_EQ(run.status, 0) << run.text();
        const std::string ids = ReadWithJunitparser(dir / "report.xml", R"(
import sys
from junitparser import JUnitXml
ids = sorted({(case.classname, case.name) for suite in JUnitXml.fromfile(sys.argv[1])
              for case in suite})
print("\n".join(f"{classname} | {name}" for classname, name in ids))
)");
        // Class names include the folder, so the two ping.txt cases differ.
        EXPECT_EQ(ids,
                  "same.a.ping.txt | line 1: /awaitlogin\nsame.b.ping.txt | line 1: /awaitlogin\n");
    }
}

// A bot that answers "!ping" once the test lets it, by a file go-X for the
// scenario X.txt: with "pong", or by leaving for c.txt.
const std::string kBiddenBot = kLoggingIn + R"(name = os.path.basename(os.environ["ROBOTENV_SCENARIO"])[0]
log_in(b"bidden")
until(b'"!ping"')
while not os.path.exists("go-" + name):
    time.sleep(0.02)
if name == "c":
    sys.exit(0)
sock.sendall(b"pong\r\n")
until(b"the end")
)";

// -x starts nothing after the first failure, lets the runs under way end,
// and cuts the rest short at a second failure; what it cut short or never
// started is skipped, in the summary and the report.
TEST(Suite, WithXTheFirstFailureStopsTheSuite) {
    // Four run at a time, so a, b, c and d start together, and a's failure within 200 ms keeps e
    // and f from starting. b passes once let go. c's bot then leaves, and this second failure cuts
    // d short in its 60000 ms wait. The summary counts 1 passed, 2 failed (a, c) and 3 skipped (d,
    // e, f).
    test::ScriptDir dir;
    dir.write("bot.py", kBiddenBot);
    const std::string pinged = "/awaitlogin 10000\n/t Alice 0 !ping\n/await 60000 pong\n/quit\n";
    dir.write("a.txt", "/awaitlogin 10000\n/awaitline 200 never said\n/quit\n");
    dir.write("b.txt", pinged);
    dir.write("c.txt", pinged);
    dir.write("d.txt", "/awaitlogin 10000\n/awaitline 60000 never said\n/quit\n");
    dir.write("e.txt", pinged);
    dir.write("f.txt", pinged);
    SuiteProcess runner({"--bot", "python3 bot.py {host} {port}", "-j", "4", "-x", "--junit",
                         "report.xml", "."},
                        dir.path);
    // Pumps output until a line starting with `start` appears or 30 seconds pass, and says whether
    // it appeared.
    const auto await = [&runner](const std::string& start) {
        const auto said = [&] {
            const Lines& out = runner.run().out;
            return std::any_of(out.begin(), out.end(),
                               [&](const std::string& line) { return line.starts_with(start); });
        };
        for (auto end = std::chrono::steady_clock::now() + Ms{30000};
             !said() && std::chrono::steady_clock::now() < end;)
            runner.pump(Ms{20});
        return said();
    };
    ASSERT_TRUE(await("FAIL a.txt ")) << runner.run().text();
    // b is let go only after a's failure is seen, so b ends after -x has taken effect and still
    // counts as passed.
    dir.write("go-b", "");
    ASSERT_TRUE(await("PASS b.txt ")) << runner.run().text();
    // c is let go only after b has passed, so c's failure is the second one.
    dir.write("go-c", "");
    const SuiteRun run = runner.finish();
    EXPECT_EQ(run.status, 1) << run.text();
    EXPECT_EQ(ResultLines(run.out),
              (Lines{"FAIL a.txt (1/2 checks", "FAIL c.txt (1/3 checks", "PASS b.txt (2/2 checks"}))
        << run.text();
    EXPECT_NE(std::find_if(run.out.begin(), run.out.end(),
                           [](const std::string& line) {
                               return line.starts_with("SKIP d.txt ") &&
                                      line.ends_with("s): stopped at the first failure (-x)");
                           }),
              run.out.end())
        << run.text();
    // d was cut short, not failed, so it has no FAIL block.
    EXPECT_EQ(FailureOf(run.out, "d.txt"), Lines{"no failure of d.txt"});
    ASSERT_GE(run.out.size(), 2u);
    EXPECT_EQ(run.out[run.out.size() - 2],
              "Stopped at the first failure (-x): 2 runs of scenarios not started");
    EXPECT_TRUE(run.out.back().starts_with("1 passed, 2 failed, 3 skipped in ")) << run.out.back();

    const std::string report = ReadWithJunitparser(dir / "report.xml", kReadSuites);
    // Skipped results have no type, which junitparser prints as None; d's login check, done before
    // the stop, stays passed.
    for (const char* skipped :
         {"d.txt: tests=3 failures=0\n  d.txt | line 1: /awaitlogin | passed\n"
          "  d.txt | line 2: /awaitline never said | None: stopped at the first failure (-x)\n"
          "  d.txt | the scenario's end | None: stopped at the first failure (-x)\n",
          "e.txt: tests=1 failures=0\n"
          "  e.txt | the scenario | None: stopped at the first failure (-x)\n",
          "f.txt: tests=1 failures=0\n"
          "  f.txt | the scenario | None: stopped at the first failure (-x)\n"})
        EXPECT_NE(report.find(skipped), std::string::npos) << skipped << "\n" << report;
}

// Each case ends with status 2, the exact message on standard error and nothing on standard
// output; the first case gives neither --bot nor --port.
TEST(Suite, WhatCannotRunEndsWithStatus2BeforeAnyServerStarts) {
    test::ScriptDir dir;
    std::filesystem::create_directory(dir.path / "empty");
    dir.write("a.txt", kPing);
    struct Case {
        Lines args;
        std::string error;
    };
    const Case cases[] = {
        {{"a.txt"},
         "robotenv test: give --bot COMMAND to start the bot for each scenario, or --port N for a "
         "bot you keep running\nTry 'robotenv test --help' for more information.\n"},
        {{"--bot", "b", "none.txt"}, "robotenv test: no scenario file or folder none.txt\n"},
        {{"--bot", "b", "empty"}, "robotenv test: no scenario found in empty\n"},
        {{"--bot", "b", "-k", "zzz", "a.txt"}, "robotenv test: no scenario's path matches -k 'zzz'\n"},
    };
    for (const Case& c : cases) {
        const SuiteRun run = RunSuiteCommand(c.args, dir.path);
        EXPECT_EQ(run.status, 2) << c.error;
        EXPECT_EQ(run.errors, c.error);
        EXPECT_EQ(run.out, Lines{});
    }
}

// Elsewhere than first, "test" is what it always was: here a script to check.
TEST(Suite, TheWordTestIsTheRunnerOnlyAsTheFirstArgument) {
    test::ScriptDir dir;
    // Runs the server with --check and the word test as a script name, a file the folder does not
    // hold.
    ServerProcess check({"--check", "test"}, dir.path.string());
    EXPECT_EQ(check.readLine(), "test: Unable to open script test: No such file or directory");
    EXPECT_EQ(check.waitExit(), 1);
}

TEST(Suite, ABotTheUserRunsIsServedOnItsPortOneScenarioAfterAnother) {
    test::ScriptDir dir;
    dir.write("ping.txt", kPing);
    const int port = FreePort();
    // The bot is started beside the test on a port found free, and the runner gets that port
    // instead of a bot command.
    BackgroundProcess bot({"python3", kPingBot, "127.0.0.1", std::to_string(port)}, dir.path);
    // With the bot kept running, the three runs follow one another on the same port.
    const SuiteRun run = RunSuiteCommand(
        {"--port", std::to_string(port), "--repeat", "3", "ping.txt"}, dir.path);
    EXPECT_EQ(run.status, 0) << run.text();
    EXPECT_EQ(ResultLines(run.out), (Lines{"PASS ping.txt (run 1 of 3) (2/2 checks",
                                           "PASS ping.txt (run 2 of 3) (2/2 checks",
                                           "PASS ping.txt (run 3 of 3) (2/2 checks"}));
}

// The examples' suite against the example bot: two scenarios pass, and the
// one that awaits a whispered answer shows how a failure reads.
TEST(Suite, TheExamplesSuiteAgainstThePingBot) {
    test::ScriptDir dir;
    // Run from the source folder so that examples/ resolves; the report and files go to the test's
    // folder.
    const SuiteRun run = RunSuiteCommand(
        {"--bot", "python3 examples/ping_bot.py {host} {port}", "--junit", dir / "report.xml",
         "--artifacts", dir / "files", "examples/suite"},
        ROBOTENV_SOURCE_DIR);
    EXPECT_EQ(run.status, 1) << run.text();
    EXPECT_EQ(ResultLines(run.out), (Lines{"FAIL examples/suite/whisper.txt (1/2 checks",
                                           "PASS examples/suite/ping.txt (2/2 checks",
                                           "PASS examples/suite/reconnect.txt (6/6 checks"}))
        << run.text();
    EXPECT_EQ(FailureOf(run.out, "examples/suite/whisper.txt"),
              (Lines{"  examples/suite/whisper.txt:6: awaited line \"/w Alice pong\" -- timed out "
                     "after 2000 ms",
                     "    The bot sent no line."}));
    // With --artifacts, the summary names the folder it was given.
    EXPECT_NE(std::find(run.out.begin(), run.out.end(),
                        "The scenarios' files are in " + dir / "files"),
              run.out.end());
    // Each scenario's files are named by its path with dashes for slashes: a log, a transcript and
    // the bot's output.
    for (const char* stem : {"ping", "reconnect", "whisper"})
        for (const char* kind : {".log.txt", ".transcript.txt", ".bot.txt"})
            EXPECT_TRUE(std::filesystem::exists(dir.path / "files" /
                                                (std::string("examples-suite-") + stem + kind)))
                << stem << kind;
    // Each suite counts its scenario's checks: 2 for ping.txt, 6 for reconnect.txt, and 2 for
    // whisper.txt with one failed.
    const std::string report = ReadWithJunitparser(dir / "report.xml", kReadSuites);
    EXPECT_NE(report.find("examples/suite/ping.txt: tests=2 failures=0\n"), std::string::npos);
    EXPECT_NE(report.find("examples/suite/reconnect.txt: tests=6 failures=0\n"), std::string::npos);
    EXPECT_NE(report.find("examples/suite/whisper.txt: tests=2 failures=1\n"), std::string::npos);
}

TEST(Suite, EveryServerRunsWithTheNetworksFaultsAndTheFloodLimitGiven) {
    test::ScriptDir dir;
    // Two network faults, a random seed and a flood limit are each given to every server.
    const SuiteRun run = RunSuiteCommand(
        {"--bot", "python3 examples/ping_bot.py {host} {port}", "--artifacts", dir / "files",
         "--net", "split 1 3", "--net", "lag 20 10", "--seed", "5", "--flood", "2000 0 10000",
         "examples/suite/ping.txt"},
        ROBOTENV_SOURCE_DIR);
    EXPECT_EQ(run.status, 0) << run.text();
    // The run's flood limit is a check of its own.
    EXPECT_EQ(ResultLines(run.out), (Lines{"PASS examples/suite/ping.txt (3/3 checks"}))
        << run.text();
    const auto read = [&](const char* kind) {
        std::ifstream in(dir.path / "files" / (std::string("examples-suite-ping") + kind));
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // The log records the seed, and the transcript marks where each fault begins.
    EXPECT_NE(read(".log.txt").find("Network faults use the random seed 5"), std::string::npos);
    const std::string transcript = read(".transcript.txt");
    EXPECT_NE(transcript.find(" # split 1 3 begins\n"), std::string::npos) << transcript;
    EXPECT_NE(transcript.find(" # lag 20 10 begins\n"), std::string::npos) << transcript;
}

// The bots' process groups, as each bot's shell wrote its own pid, which
// leads its group.
std::vector<pid_t> BotGroups(const std::filesystem::path& file) {
    // Reads whitespace-separated pids; a missing file gives none.
    std::vector<pid_t> groups;
    std::ifstream in(file);
    for (pid_t pid; in >> pid;)
        groups.push_back(pid);
    return groups;
}

bool GroupGone(pid_t group) {
    // Signal 0 sent to -group probes the whole group without signalling it. Only ESRCH means no
    // process is left, so any other error counts as not gone.
    return ::kill(-group, 0) != 0 && errno == ESRCH;
}

// The parameter says whether the suite is interrupted with SIGINT or left to run to its end.
class SuiteProcesses : public ::testing::TestWithParam<bool> {};

// The runner in a process group of its own, shared with its servers; each
// bot in one of its own. After the suite, interrupted or not, none is left.
TEST_P(SuiteProcesses, NoneIsLeftWhenTheSuiteEnds) {
    const bool interrupt = GetParam();
    test::ScriptDir dir;
    // When interrupted, each run awaits a line never said for 60000 ms, so it stays under way
    // until the signal.
    for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt", "e.txt", "f.txt"})
        dir.write(name, interrupt ? "/awaitlogin 10000\n/await 60000 never said\n/quit\n" : kPing);
    // Each bot's shell appends its own pid before exec'ing the bot, which keeps that pid, so the
    // file holds one pid for each bot started.
    const std::string bot = "echo $$ >> groups; exec python3 " + kPingBot + " {host} {port}";
    SuiteProcess runner(
        {"--bot", bot, "-j", "3", "--junit", "report.xml", "--artifacts", "files", "."}, dir.path);
    if (interrupt) {
        // Once the first three bots have logged in.
        const auto loggedIn = [&dir] {
            int n = 0;
            // Counts how many of the first three runs' logs record the ping bot's login; -j 3
            // makes these the three under way.
            for (const char* log : {"a.log.txt", "b.log.txt", "c.log.txt"}) {
                std::ifstream in(dir.path / "files" / log);
                const std::string text((std::istreambuf_iterator<char>(in)), {});
                n += text.find("awaited login -- pingbot logged in") != std::string::npos ? 1 : 0;
            }
            return n;
        };
        for (auto end = std::chrono::steady_clock::now() + Ms{30000};
             loggedIn() < 3 && std::chrono::steady_clock::now() < end;)
            runner.pump(Ms{50});
        ASSERT_EQ(loggedIn(), 3) << runner.run().text();
        // SIGINT comes once all three bots are logged in, so exactly three bots have started.
        runner.signal(SIGINT);
    }
    const SuiteRun run = runner.finish();
    const std::vector<pid_t> groups = BotGroups(dir.path / "groups");
    // Three bots when interrupted, as d, e and f never started; six when run to the end.
    EXPECT_EQ(groups.size(), interrupt ? 3u : 6u) << run.text();
    // The runner's pid names its group, which it shares with its servers.
    EXPECT_TRUE(GroupGone(runner.pid())) << "a server still runs";
    for (pid_t group : groups)
        EXPECT_TRUE(GroupGone(group)) << "bot group " << group << " still runs";
    if (!interrupt) {
        EXPECT_EQ(run.status, 0) << run.text();
        return;
    }
    EXPECT_EQ(run.status, 1) << run.text();
    EXPECT_EQ(ResultLines(run.out), (Lines{"FAIL a.txt (1/2 checks", "FAIL b.txt (1/2 checks",
                                           "FAIL c.txt (1/2 checks"}))
        << run.text();
    // A run cut short reads as an await ended by SIGTERM, and its end as unfinished before /quit.
    EXPECT_EQ(FailureOf(run.out, "a.txt"),
              (Lines{"  a.txt:2: awaited \"never said\" -- cut short by SIGTERM",
                     "    The bot sent no line.",
                     "  a.txt: Scenario cut short by SIGTERM before its /quit"}));
    // The three runs never started are counted on a line of their own.
    EXPECT_NE(std::find(run.out.begin(), run.out.end(),
                        "Interrupted by SIGINT: 3 runs of scenarios not started"),
              run.out.end())
        << run.text();
    const std::string report = ReadWithJunitparser(dir / "report.xml", kReadSuites);
    EXPECT_NE(report.find("a.txt: tests=3 failures=2\n"), std::string::npos) << report;
    EXPECT_NE(report.find("  a.txt | the scenario's end | unfinished scenario: Scenario cut short by "
                          "SIGTERM before its /quit\n"),
              std::string::npos)
        << report;
    // What never started has no suite in the report.
    EXPECT_EQ(report.find("d.txt"), std::string::npos) << "what did not run is not reported";
}

// A bot that starts a process in a session of its own (as a daemon does),
// then waits until that has written its pid to esc.PID, and serves.
const std::string kEscapingBot =
    "setsid -f sh -c 'echo $$ > \"$0\"; exec sleep 600' esc.$$; "
    "while [ ! -s esc.$$ ]; do sleep 0.01; done; echo $$ >> groups; exec python3 " +
    kPingBot + " {host} {port}";

// Collects the pids the escaped processes wrote, one file esc.PID for each bot's shell.
std::vector<pid_t> Escaped(const std::filesystem::path& dir) {
    std::vector<pid_t> pids;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        if (entry.path().filename().string().starts_with("esc."))
            for (pid_t pid : BotGroups(entry.path()))
                pids.push_back(pid);
    return pids;
}

// Whether it runs: not ended, nor ended and waiting to be reaped.
bool Running(pid_t pid) {
    // A process that is gone has no stat file, so it reads as empty and counts as not running.
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    const std::string stat((std::istreambuf_iterator<char>(in)), {});
    // The state letter follows the last ')' and a space, as the command name in parentheses may
    // itself hold ')'; Z marks a zombie.
    const std::size_t name = stat.rfind(')');
    return name != std::string::npos && name + 2 < stat.size() && stat[name + 2] != 'Z';
}

TEST(SuiteProcesses, WhatABotLeftOutsideItsGroupIsEndedAndCounted) {
    test::ScriptDir dir;
    dir.write("a.txt", kPing);
    dir.write("b.txt", kPing);
    // Each bot's shell leaves one process in a session of its own; the runner must end both and
    // count them on the line before the summary.
    const SuiteRun run = RunSuiteCommand({"--bot", kEscapingBot, "a.txt", "b.txt"}, dir.path);
    EXPECT_EQ(run.status, 0) << run.text();
    ASSERT_GE(run.out.size(), 2u);
    EXPECT_EQ(run.out[run.out.size() - 2], "Ended 2 processes that had left their process groups")
        << run.text();
    // Two esc files, one for each scenario's bot.
    const std::vector<pid_t> escaped = Escaped(dir.path);
    EXPECT_EQ(escaped.size(), 2u);
    for (pid_t pid : escaped)
        EXPECT_FALSE(Running(pid)) << pid;
}

// Killed outright, the runner leaves nothing running: not its servers, not
// its bots' groups, not what the bots started in sessions of their own.
TEST(SuiteProcesses, NoneIsLeftWhenTheRunnerIsKilledOutright) {
    test::ScriptDir dir;
    for (const char* name : {"a.txt", "b.txt"})
        dir.write(name, "/awaitlogin 10000\n/await 60000 never said\n/quit\n");
    SuiteProcess runner({"--bot", kEscapingBot, "-j", "2", "--junit", "report.xml", "."},
                        dir.path);
    // Both bots' shells have written to groups, which each does only after its escaped process has
    // written its pid.
    const auto ready = [&dir] { return BotGroups(dir.path / "groups").size() == 2; };
    for (auto end = std::chrono::steady_clock::now() + Ms{30000};
         !ready() && std::chrono::steady_clock::now() < end;)
        runner.pump(Ms{50});
    ASSERT_TRUE(ready()) << runner.run().text();
    // The runner is killed with no chance to clean up; what it leaves must still end.
    runner.signal(SIGKILL);
    // Both escaped pids are known, as ready() waited for them.
    std::vector<pid_t> left = Escaped(dir.path);
    ASSERT_EQ(left.size(), 2u);
    const std::vector<pid_t> groups = BotGroups(dir.path / "groups");
    left.insert(left.end(), groups.begin(), groups.end());
    // Counts the escaped processes and bot group leaders still running.
    const auto running = [&left] {
        return std::count_if(left.begin(), left.end(), Running);
    };
    // Pumping keeps reading the runner's output while waiting, up to 30 seconds.
    for (auto end = std::chrono::steady_clock::now() + Ms{30000};
         running() > 0 && std::chrono::steady_clock::now() < end;)
        runner.pump(Ms{20});
    for (pid_t pid : left)
        EXPECT_FALSE(Running(pid)) << pid;
}

INSTANTIATE_TEST_SUITE_P(Suite, SuiteProcesses, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             // Names the two instances after how the suite ends.
                             return info.param ? "InterruptedBySIGINT" : "RunToItsEnd";
                         });

} // namespace
} // namespace robotenv::e2e
