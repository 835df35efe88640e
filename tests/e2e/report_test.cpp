// What CI systems read: the JUnit report that --junit writes, read with a
// real JUnit consumer and checked well formed, and the findings of --check.
#include "e2e/junit_consumer.h"
#include "e2e/running.h"
#include "support/gcc12_restrict.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace robotenv::e2e {
namespace {

// The report as junitparser (Debian's python3-junitparser) reads it: the
// suite's counts, then one line per test case.
const char* const kReadReport = R"(
import sys
from junitparser import JUnitXml
for suite in JUnitXml.fromfile(sys.argv[1]):
    print(f"suite tests={suite.tests} failures={suite.failures} errors={suite.errors}")
    for case in suite:
        line = f"{case.classname} | {case.name} | "
        line += " | ".join(f"{r.type}: {r.message} | {r.text!r}" for r in case.result) or "passed"
        print(line)
)";

// Hands the report and the kReadReport script to ReadWithJunitparser and returns what that script
// prints. The output is one suite line with its counts, then one line per case, in the report's
// order. Each case line ends in "passed" or in each result's type, message and the Python repr of
// its text. The tests compare this text whole, so the order of the cases and repr's choice of
// quotes both count.
std::string ReadReport(const std::string& file) {
    return ReadWithJunitparser(file, kReadReport);
}

// StartLogIn goes as far as sending the password. ASSERT_NO_FATAL_FAILURE stops here if one of its
// assertions failed, since such a failure returns only from StartLogIn. The welcome is then read
// up to its channel line. Only its arrival is checked, not its bytes.
void LogIn(BotClient& bot, int port) {
    ASSERT_NO_FATAL_FAILURE(StartLogIn(bot, port));
    ASSERT_NE(bot.readUntil("\"Public Chat 1\"\r\n"), "");
}

// Until the server ends, within a minute, the bot reading on so that the
// server's sends never wait for it: its exit status, and its log in `log`.
std::optional<int> UntilItEnds(ServerProcess& server, BotClient& bot,
                               std::vector<std::string>& log) {
    // Stays empty until waitExit reports a status, which ends the loop, as does the end of the
    // minute.
    std::optional<int> status;
    // Each round reads the bot for 5 ms, moves the log lines gathered so far into `log`, then
    // waits up to 20 ms for the exit.
    for (auto end = std::chrono::steady_clock::now() + Ms{60000};
         !status && std::chrono::steady_clock::now() < end;) {
        bot.readFor(Ms{5});
        // takeLines returns a temporary vector that lives through the loop, so its lines can be
        // moved out.
        for (std::string& line : server.takeLines())
            log.push_back(std::move(line));
        status = server.waitExit(Ms{20});
    }
    // Drains the lines still buffered after the exit, waiting up to 200 ms for each. It stops at
    // the first wait that yields none. This also runs when the minute ran out.
    while (auto line = server.readLine(Ms{200}))
        log.push_back(*line);
    // An empty optional means the server had not ended within the minute. Callers assert on it.
    return status;
}

TEST(JUnit, OneTestCasePerCheckAndPerScriptError) {
    test::ScriptDir dir;
    dir.write("s.txt", "/j Alice 0 CHAT\n"
                       "/t Alice 0 !ping\n"
                       "/await 20000 pong\n"
                       "/t\n"
                       "/await 300 never\n"
                       "/quit\n");
    // Port 0 has the server choose its own port. The working directory is `dir`, so the relative
    // "report.xml" and "s.txt" are taken there.
    ServerProcess server(Args(0, {"-script", "s.txt", "--junit", "report.xml"}),
                         dir.path.string());
    const int port = server.waitForChosenPort();
    BotClient bot;
    LogIn(bot, port);
    ASSERT_NE(bot.readUntil("!ping\"\r\n"), "");
    // Markup, a control byte and a byte that is no UTF-8, as a bot may send:
    // the line is shown quoted, for its control byte.
    bot.send("pong <&> \"quoted\" \xe9\x01\r\n");
    // Status 1, for the failed check and the script error.
    EXPECT_EQ(server.waitExit(Ms{30000}), 1);
    // The failed check's text holds the bot's last line quoted. Its quotes, the non-UTF-8 byte and
    // the control byte appear as backslash escapes, and Python's repr escapes those backslashes
    // again, hence the doubled ones. The markup comes back as plain "<&>", as the consumer reads
    // it.
    EXPECT_EQ(ReadReport(dir / "report.xml"),
              "suite tests=3 failures=2 errors=0\n"
              "s.txt | line 3: /await pong | passed\n"
              "s.txt | line 5: /await never | failed check: s.txt: awaited \"never\" -- timed out "
              "after 300 ms | 'The bot\\'s last lines:\\n\"pong <&> \\\\\"quoted\\\\\" "
              "\\\\xE9\\\\x01\"'\n"
              "s.txt | line 4: malformed command \"/t\" -- skipping | script error: s.txt: "
              "malformed command \"/t\" -- skipping | 's.txt: malformed command \"/t\" -- "
              "skipping'\n");
}

// The records --events writes to a file, each line parsed on its own, in
// the order of what happened, and counting what the server's own report and
// its verdict line count.
struct EventsRun {
    // Printed by PrintTo and turned into the test's name by LettersAndDigits, e.g. "a script
    // error" becomes "ascripterror".
    std::string name;
    std::string scenario;
    // Appended after the fixed --scenario, --junit and --events options.
    std::vector<std::string> options;
    // The bot answers "!ping" with "pong".
    bool answers;
    // The exit status UntilItEnds must return.
    int status;
    // The verdict's checks, passed, failed and script errors.
    std::array<int, 4> verdict;
};

// gtest calls this to show a parameter in failure messages and test listings, so a case shows by
// its name.
void PrintTo(const EventsRun& run, std::ostream* out) {
    *out << run.name;
}

// Every scenario begins with /awaitlogin, which is one of its checks, so each verdict counts 2
// checks. "a failure" has the silent bot miss its 300 ms await. "a script error" adds a bare "/t"
// and a check that times out. "a deadline" has no /quit, and --deadline 1 cuts its 600000 ms await
// short.
const EventsRun kEventsRuns[] = {
    {"all pass",
     "/awaitlogin 20000\n/t Alice 0 !ping\n/await 20000 pong\n/quit\n",
     {},
     true,
     0,
     {2, 2, 0, 0}},
    {"a failure",
     "/awaitlogin 20000\n/t Alice 0 !ping\n/await 300 pong\n/quit\n",
     {},
     false,
     1,
     {2, 1, 1, 0}},
    {"a script error",
     "/awaitlogin 20000\n/t\n/await 300 never\n/quit\n",
     {},
     false,
     1,
     {2, 1, 1, 1}},
    {"a deadline",
     "/awaitlogin 20000\n/await 600000 never\n",
     {"--deadline", "1"},
     false,
     1,
     {2, 1, 1, 0}},
};

class Events : public ::testing::TestWithParam<EventsRun> {};

TEST_P(Events, AFilesRecordsAgreeWithTheReportAndTheVerdict) {
    const EventsRun& run = GetParam();
    test::ScriptDir dir;
    dir.write("s.txt", run.scenario);
    // The events file is named here, in the server's directory, and read only after the server has
    // ended.
    std::vector<std::string> options = {"--scenario", "s.txt",    "--junit",
                                        "report.xml", "--events", "events.jsonl"};
    options.insert(options.end(), run.options.begin(), run.options.end());
    ServerProcess server(Args(0, options), dir.path.string());
    const int port = server.waitForChosenPort();
    BotClient bot;
    LogIn(bot, port);
    // Only "all pass" answers. In the others the bot stays logged in but silent.
    if (run.answers) {
        ASSERT_NE(bot.readUntil("!ping\"\r\n"), "");
        bot.send("pong\r\n");
    }
    std::vector<std::string> log;
    // ASSERT_EQ compares the optional with an int, so a server still running after the minute
    // fails here before the file is read.
    ASSERT_EQ(UntilItEnds(server, bot, log), run.status);

    std::ifstream in(dir / "events.jsonl");
    std::vector<std::string> kinds;
    std::array<int, 4> counted{};
    nlohmann::json verdict;
    for (std::string line; std::getline(in, line);) {
        // Passing false stops parse from throwing. A line that is not JSON gives a discarded
        // value, which is not an object, so the assertion names that line.
        const nlohmann::json record = nlohmann::json::parse(line, nullptr, false);
        ASSERT_TRUE(record.is_object()) << line;
        const std::string kind = record.at("record");
        // The scenario's /awaitlogin may begin before the bot connects or
        // after: its records are counted, not placed.
        const bool placed = !kind.starts_with("check_") || record.at("command") != "/awaitlogin";
        // A kind equal to the previous placed one is not added again. So "check_begun,
        // check_begun, check_ended" becomes "check_begun, check_ended".
        if (placed && (kinds.empty() || kinds.back() != kind))
            kinds.push_back(kind);
        // Every check_ended record is counted, /awaitlogin's included. "passed" picks index 1 when
        // true and 2 when false.
        if (kind == "check_ended") {
            ++counted[0];
            ++counted[record.at("passed").get<bool>() ? 1 : 2];
        } else if (kind == "script_error")
            ++counted[3];
        else if (kind == "verdict")
            verdict = record;
    }
    // Each kind where it comes first, in the order of the run.
    std::vector<std::string> firsts;
    // The first appearance of each kind is kept in run order. settings, script_error and
    // connection_end are left out, so they may come anywhere.
    for (const std::string& kind : kinds)
        if (std::find(firsts.begin(), firsts.end(), kind) == firsts.end() && kind != "settings" &&
            kind != "script_error" && kind != "connection_end")
            firsts.push_back(kind);
    EXPECT_EQ(firsts, (std::vector<std::string>{"listening", "connection", "login", "check_begun",
                                                "check_ended", "verdict", "end"}));
    // Keeps kinds.end() - 2 inside the vector.
    ASSERT_GE(kinds.size(), 2u);
    // The last two placed kinds must be verdict then end, with nothing recorded after them.
    EXPECT_EQ(std::vector<std::string>(kinds.end() - 2, kinds.end()),
              (std::vector<std::string>{"verdict", "end"}));
    EXPECT_EQ(counted, run.verdict);
    ASSERT_TRUE(verdict.is_object());
    // Each field converts to int through nlohmann's implicit conversion, in the same index order
    // as run.verdict.
    EXPECT_EQ((std::array<int, 4>{verdict.at("checks"), verdict.at("passed"), verdict.at("failed"),
                                  verdict.at("script_errors")}),
              run.verdict);
    // For "a failure" this is "Scenario finished: 2 checks, 1 passed, 1 failed, 0 script errors".
    // It is matched with starts_with, so a verdict line that goes on after these words still
    // counts.
    const std::string said = "Scenario finished: " + std::to_string(run.verdict[0]) + " checks, " +
                             std::to_string(run.verdict[1]) + " passed, " +
                             std::to_string(run.verdict[2]) + " failed, " +
                             std::to_string(run.verdict[3]) + " script errors";
    EXPECT_NE(std::find_if(log.begin(), log.end(),
                           [&](const std::string& line) { return line.starts_with(said); }),
              log.end())
        << said << "\n"
        << ::testing::PrintToString(log);
    // The report's cases are the checks and the script errors, and one for
    // a scenario that failed beyond them.
    const int beyond = verdict.at("failure").get<std::string>().empty() ? 0 : 1;
    // Only the suite's counts are printed, as each case is already covered by the counts above.
    const std::string report = ReadWithJunitparser(dir / "report.xml", R"(
import sys
from junitparser import JUnitXml
for suite in JUnitXml.fromfile(sys.argv[1]):
    print(f"tests={suite.tests} failures={suite.failures}")
)");
    // For "a script error" with no failure set: tests = 2 + 1 + 0 = 3 and failures = 1 + 1 + 0 =
    // 2. For a run whose failure is set, e.g. checks 2, failed 1, no script errors: tests = 2 + 0
    // + 1 = 3 and failures = 1 + 0 + 1 = 2.
    EXPECT_EQ(report, "tests=" + std::to_string(run.verdict[0] + run.verdict[3] + beyond) +
                          " failures=" + std::to_string(run.verdict[2] + run.verdict[3] + beyond) +
                          "\n");
}

// Each case is named by its letters and digits, e.g. "adeadline".
INSTANTIATE_TEST_SUITE_P(Runs, Events, ::testing::ValuesIn(kEventsRuns),
                         LettersAndDigits<EventsRun>);

TEST(JUnit, AScenariosChecksAreNamedAfterTheirCommands) {
    test::ScriptDir dir;
    dir.write("s.txt", "/awaitlogin 20000\n"
                       "/refute 300 spam\n"
                       "/drop\n"
                       "/awaitclose 1000\n"
                       "/quit\n");
    ServerProcess server(Args(0, {"--scenario", "s.txt", "--junit", "report.xml"}),
                         dir.path.string());
    const int port = server.waitForChosenPort();
    BotClient bot;
    LogIn(bot, port);
    // The bot's connection must be closed within 30 s, before the scenario's /quit ends the server
    // with status 0.
    EXPECT_TRUE(bot.waitClosed(Ms{30000}));
    EXPECT_EQ(server.waitExit(Ms{30000}), 0);
    EXPECT_EQ(ReadReport(dir / "report.xml"), "suite tests=3 failures=0 errors=0\n"
                                              "s.txt | line 1: /awaitlogin | passed\n"
                                              "s.txt | line 2: /refute spam | passed\n"
                                              "s.txt | line 4: /awaitclose | passed\n");
}

TEST(JUnit, ASignalEndsTheWaitingChecksInTheReport) {
    test::ScriptDir dir;
    dir.write("s.txt", "/i waiting\n/await 600000 never\n");
    ServerProcess server(Args(0, {"-script", "s.txt", "--junit", "report.xml"}),
                         dir.path.string());
    const int port = server.waitForChosenPort();
    BotClient bot;
    LogIn(bot, port);
    // The check began in the turn that sent this.
    ASSERT_NE(bot.readUntil("\"waiting\"\r\n"), "");
    server.signal(SIGTERM);
    EXPECT_EQ(server.waitExit(), 1);
    // Two failed cases: the await cut short, with no bot line to show, and "the scenario's end"
    // for a scenario stopped before its /quit.
    EXPECT_EQ(ReadReport(dir / "report.xml"),
              "suite tests=2 failures=2 errors=0\n"
              "s.txt | line 2: /await never | failed check: s.txt: awaited \"never\" -- cut short "
              "by SIGTERM | 'The bot sent no line.'\n"
              "s.txt | the scenario's end | unfinished scenario: Scenario cut short by SIGTERM "
              "before its /quit | 'Scenario cut short by SIGTERM before its /quit'\n");
}

struct CheckRun {
    std::string name;
    // Pairs of file name and text, written into the directory before the run.
    std::vector<std::pair<std::string, std::string>> files;
    // Passed after "--check".
    std::vector<std::string> args;
    // The program's whole standard output, each line ended by "\n".
    std::string out;
    // The expected exit status: 0 with no finding, 1 with findings, 2 when the command line is
    // refused.
    int status;
    // Text that standard error must contain. Empty means standard error must be empty.
    std::string error;
};

void PrintTo(const CheckRun& run, std::ostream* out) {
    *out << run.name;
}

// The expectations show the findings of a script loaded by /r right after its loading line, e.g.
// side.txt's four after main.txt:4. Warnings about the whole scenario come last. big.txt is one
// byte over 1 MiB. Lines such as main.txt's "/i never checked" give no finding.
const CheckRun kCheckRuns[] = {
    {"a sound script",
     {{"ok.txt", "/j Alice 0 CHAT\n/await 100 x\n/l Nobody\n/quit"}},
     {"ok.txt"},
     "",
     0,
     ""},
    {"faults here and in the scripts it starts",
     {{"main.txt", "/quiet now\n/q\n/await2000 pong\n/ch x\n/r 0 side.txt\n/r 1 main.txt\n"
                   "/ex 0 big.txt\n/i never checked\n/awiat"},
      {"side.txt",
       "/j Alice 0\n" + std::string(300, 'x') + "\n/r 5\n/await soon x\n/r 0 gone.txt\n"},
      {"big.txt", std::string(1024 * 1024 + 1, '#')}},
     {"main.txt"},
     "main.txt:1: unknown command \"/quiet\" (did you mean /quit?)\n"
     "main.txt:2: unknown command \"/q\" (did you mean /quit?)\n"
     "main.txt:3: unknown command \"/await2000\" (did you mean /await?)\n"
     "main.txt:4: unknown command \"/ch\" (did you mean /chang or /chann?)\n"
     "side.txt:1: malformed user \"Alice 0   \"\n"
     "side.txt:2: cut to 256 characters\n"
     "side.txt:3: incomplete script load line \"/r 5\"\n"
     "side.txt:4: malformed command \"/await soon x\" -- skipping\n"
     "main.txt:7: Unable to open script big.txt: file is larger than 1 MiB\n"
     "side.txt:5: Unable to open script gone.txt: No such file or directory\n"
     "main.txt: warning: makes no check, so it fails as a scenario\n"
     "main.txt: warning: has no /quit, so as a scenario it runs until its deadline and fails\n",
     1,
     ""},
    {"operator events: known labels with the fields they need",
     {{"ops.txt", "/op Join Alice 0 CHAT\n/op change state Alice 12\n/op Multi-channel off\n"
                  "/op User count\n/op Talk Alice 0\n/op Shout x\n/opp Time\n"}},
     {"ops.txt"},
     "ops.txt:5: Talk needs NAME FLAGS TEXT: nothing was sent\n"
     "ops.txt:6: no operator event \"Shout x\"\n"
     "ops.txt:7: unknown command \"/opp\" (did you mean /op?)\n"
     "ops.txt: warning: makes no check, so it fails as a scenario\n"
     "ops.txt: warning: has no /quit, so as a scenario it runs until its deadline and fails\n",
     1,
     ""},
    {"lines that do not do what they seem to",
     {{"s.txt", "\xEF\xBB\xBF/await 3000 ready\n  /await 3000 never said\n\t/i tabbed\n"
                "await 2000 pong\nquit\n# await 2000 in a comment\n/refute 0 spam\n"
                "/await 0 seen\n/s -5\n/s soon\n/s 10ms\n/await 2000 costs $5\n"
                "/awaitre 2000 ^pong$\n/await 2000 $botname and \\$5\n/quit\n# the end\n"
                "/i after the end\n/i never reported\n"}},
     {"s.txt"},
     "s.txt:2: warning: does not run: blanks before its \"/\"\n"
     "s.txt:3: warning: does not run: a tab before its \"/\"\n"
     "s.txt:4: warning: does not run: \"await\" without its \"/\"\n"
     "s.txt:5: warning: does not run: \"quit\" without its \"/\"\n"
     "s.txt:7: warning: a refute of 0 ms always passes\n"
     "s.txt:8: warning: a check of 0 ms looks only at what the bot said before it\n"
     "s.txt:9: warning: a negative pause is no pause\n"
     "s.txt:10: warning: a pause without a number of milliseconds is no pause\n"
     "s.txt:12: malformed check \"/await 2000 costs 5\" -- a \"$\" in it begins no variable "
     "($users, $channel, $botname); write \\$ for a dollar sign\n"
     "s.txt:13: malformed check \"/awaitre 2000 ^pong\" -- a \"$\" in it begins no variable "
     "($users, $channel, $botname); write \\$ for a dollar sign\n"
     "s.txt:17: warning: never runs, nor do the lines after it: the scenario ends at the /quit "
     "on line 15\n",
     1,
     ""},
    {"a scenario that makes no check",
     {{"s.txt", "/j Alice 0 CHAT\n/t Alice 0 !ping\n/quit\n"}},
     {"s.txt"},
     "s.txt: warning: makes no check, so it fails as a scenario\n",
     1,
     ""},
    {"network faults and flood limits: the words and numbers they take",
     {{"net.txt", "/net split 1 3\n/net lag 200 50\n/net reset\n/net clear\n/net split 3 1\n"
                  "/net lag 10 -1\n/net slice 2\n/net\n/nett join 5\n/flood 2000 0 10000 drop\n"
                  "/flood off\n/flood 500 x 1000\n/flod 1 1 1\n"}},
     {"net.txt"},
     "net.txt:5: bad network fault \"split 3 1\": MIN 3 is above MAX 1\n"
     "net.txt:6: bad network fault \"lag 10 -1\": \"-1\" is no number from 0 to 2147483647\n"
     "net.txt:7: bad network fault \"slice 2\": \"slice\" is none; a fault is one of split, "
     "join, lag, stall, reset and clear\n"
     "net.txt:8: malformed command \"/net\" -- skipping\n"
     "net.txt:9: unknown command \"/nett\" (did you mean /net?)\n"
     "net.txt:12: bad flood limit \"500 x 1000\": \"x\" is no number from 0 to 2147483647\n"
     "net.txt:13: unknown command \"/flod\" (did you mean /flood?)\n"
     "net.txt: warning: has no /quit, so as a scenario it runs until its deadline and fails\n",
     1,
     ""},
    {"a file that cannot be opened",
     {},
     {"nosuch.txt"},
     "nosuch.txt: Unable to open script nosuch.txt: No such file or directory\n",
     1,
     ""},
    {"a pipe named and a device started",
     {{"s.txt", "/r 0 /dev/zero\n/awaitlogin 100\n/quit\n"}},
     {StandardInputName(), "s.txt"},
     StandardInputName() + ": Unable to open script " + StandardInputName() +
         ": not a regular file\n"
         "s.txt:1: Unable to open script /dev/zero: not a regular file\n",
     1,
     ""},
    {"no file at all", {}, {}, "", 2, "option '--check' needs at least one script file"},
};

class Check : public ::testing::TestWithParam<CheckRun> {};

// The program is started with --check and without --headless or a port, so only the findings and
// the status are looked at.
TEST_P(Check, ReportsTheLinesThatWouldFail) {
    const CheckRun& run = GetParam();
    test::ScriptDir dir;
    for (const auto& [name, text] : run.files)
        dir.write(name, text);
    std::vector<std::string> args = {"--check"};
    args.insert(args.end(), run.args.begin(), run.args.end());
    ServerProcess program(args, dir.path.string());
    std::string out;
    // Collects standard output until readLine gives no more, before the status is taken.
    while (auto line = program.readLine())
        out += *line + "\n";
    EXPECT_EQ(program.waitExit(), run.status);
    EXPECT_EQ(out, run.out);
    // Standard error is compared exactly when no text is expected, and searched for the text
    // otherwise.
    if (run.error.empty())
        EXPECT_EQ(program.errorOutput(), "");
    else
        EXPECT_NE(program.errorOutput().find(run.error), std::string::npos)
            << program.errorOutput();
}

// Cases are named by their letters and digits, e.g. "nofileatall".
INSTANTIATE_TEST_SUITE_P(Scripts, Check, ::testing::ValuesIn(kCheckRuns),
                         LettersAndDigits<CheckRun>);

// The names in "/r" and "/ex" lines are taken in the scenario's folder, as
// "robotenv test" runs it, and a folder stands for its scenarios there too;
// the findings name the files from the working directory.
TEST(CheckFolders, TakesTheNamesInTheScenariosFolderAndFoldersAsTheRunnerDoes) {
    test::ScriptDir dir;
    std::filesystem::create_directory(dir.path / "parts");
    dir.write("parts/main.txt", "/r 0 part.txt\n/awaitline 100 pong\n/quit\n");
    dir.write("parts/part.txt", "/i from the part\n/zzz\n");
    dir.write("parts/other.txt", "/await 100 x\n/quit\n");
    // Both the single file and its folder must give exactly one finding. With the folder, this
    // shows that part.txt gets no scenario warnings of its own and that its /zzz is reported once.
    // args.back() tells which run a failure came from.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--check", "parts/main.txt"},
          std::vector<std::string>{"--check", "parts"}}) {
        ServerProcess program(args, dir.path.string());
        std::string out;
        while (auto line = program.readLine())
            out += *line + "\n";
        EXPECT_EQ(program.waitExit(), 1);
        // The path is the one from the working directory, although main.txt names the file only as
        // "part.txt".
        EXPECT_EQ(out, "parts/part.txt:2: unknown command \"/zzz\"\n") << args.back();
    }
}

// ---------------------------------------------------------------------------
// One scenario ended in every way a run can end: the log's verdict line, the
// exit status and the report agree in each.

// What the bot does while the scenario runs.
enum class BotPlay { Answers, LeavesWhileItWaits, NeverComes };

struct RunEnd {
    std::string name;
    // LeavesWhileItWaits closes the bot once the last check waits. NeverComes never connects.
    BotPlay bot;
    // The scenario's last check, before its /quit.
    std::string lastCheck;
    // Appended after --scenario and --junit.
    std::vector<std::string> options;
    // A signal sent once the last check waits; 0 for none.
    int signal;
    // The exit status expected from UntilItEnds.
    int status;
    // The log's last lines: what ended it, then the verdict.
    std::vector<std::string> end;
    // The report as junitparser reads it.
    std::string report;
};

void PrintTo(const RunEnd& run, std::ostream* out) {
    *out << run.name;
}

const std::string kPassedLogin = "s.txt | line 1: /awaitlogin | passed\n";
const std::string kPassedPong = "s.txt | line 4: /await pong | passed\n";

// `name` serves as both the case's name and the signal's name in the server's words. E.g. "SIGINT"
// gives the log line "Scenario cut short by SIGINT" and the test name "SIGINT". The report has 4
// cases: the three checks and the scenario's end. The failed await shows the bot's two pongs.
RunEnd CutShortBy(const std::string& name, int signal) {
    return {name,
            BotPlay::Answers,
            "/await 600000 never",
            {},
            signal,
            1,
            {"Scenario cut short by " + name, "s.txt: awaited \"never\" -- cut short by " + name,
             "Scenario finished: 3 checks, 2 passed, 1 failed, 0 script errors -- cut short "
             "before its /quit"},
            "suite tests=4 failures=2 errors=0\n" + kPassedLogin + kPassedPong +
                "s.txt | line 5: /await never | failed check: s.txt: awaited \"never\" -- cut "
                "short by " + name + " | \"The bot's last lines:\\npong\\npong\"\n"
                "s.txt | the scenario's end | unfinished scenario: Scenario cut short by " + name +
                " before its /quit | 'Scenario cut short by " + name + " before its /quit'\n"};
}

const RunEnd kRunEnds[] = {
    {"/quit with every check passed",
     BotPlay::Answers,
     "/await 2000 pong",
     {},
     0,
     0,
     {"Scenario finished: 3 checks, 3 passed, 0 failed, 0 script errors"},
     "suite tests=3 failures=0 errors=0\n" + kPassedLogin + kPassedPong +
         "s.txt | line 5: /await pong | passed\n"},
    {"/quit with a check failed",
     BotPlay::Answers,
     "/await 300 never",
     {},
     0,
     1,
     {"Scenario finished: 3 checks, 2 passed, 1 failed, 0 script errors"},
     "suite tests=3 failures=1 errors=0\n" + kPassedLogin + kPassedPong +
         "s.txt | line 5: /await never | failed check: s.txt: awaited \"never\" -- timed out "
         "after 300 ms | \"The bot's last lines:\\npong\\npong\"\n"},
    {"the deadline",
     BotPlay::Answers,
     "/await 600000 never",
     {"--deadline", "3"},
     0,
     1,
     {"Scenario deadline of 3 s reached", "s.txt: awaited \"never\" -- cut short by the deadline",
      "Scenario finished: 3 checks, 2 passed, 1 failed, 0 script errors -- cut short before its "
      "/quit"},
     "suite tests=4 failures=2 errors=0\n" + kPassedLogin + kPassedPong +
         "s.txt | line 5: /await never | failed check: s.txt: awaited \"never\" -- cut short by "
         "the deadline | \"The bot's last lines:\\npong\\npong\"\n"
         "s.txt | the scenario's end | unfinished scenario: Scenario deadline of 3 s reached "
         "before its /quit | 'Scenario deadline of 3 s reached before its /quit'\n"},
    CutShortBy("SIGINT", SIGINT),
    CutShortBy("SIGTERM", SIGTERM),
    // A closed terminal and a quit key end a run as SIGTERM does.
    CutShortBy("SIGHUP", SIGHUP),
    CutShortBy("SIGQUIT", SIGQUIT),
    {"the bot leaving",
     BotPlay::LeavesWhileItWaits,
     "/await 600000 never",
     {},
     0,
     1,
     {"s.txt: the bot disconnected unasked (the bot disconnected) -- after line 5",
      "s.txt: awaited \"never\" -- the bot disconnected",
      "Scenario finished: 4 checks, 2 passed, 2 failed, 0 script errors"},
     "suite tests=4 failures=2 errors=0\n" + kPassedLogin + kPassedPong +
         "s.txt | line 5: /await never | failed check: s.txt: awaited \"never\" -- the bot "
         "disconnected | \"The bot's last lines:\\npong\\npong\"\n"
         "s.txt | line 5: the bot disconnected unasked (the bot disconnected) | failed check: "
         "s.txt: the bot disconnected unasked (the bot disconnected) -- after line 5 | \"The "
         "bot's last lines:\\npong\\npong\"\n"},
    {"no bot ever",
     BotPlay::NeverComes,
     "/await 2000 pong",
     {"--deadline", "2"},
     0,
     1,
     {"Scenario deadline of 2 s reached", "s.txt: awaited login -- cut short by the deadline",
      "Scenario finished: 1 checks, 0 passed, 1 failed, 0 script errors -- cut short before its "
      "/quit"},
     "suite tests=2 failures=2 errors=0\n"
     "s.txt | line 1: /awaitlogin | failed check: s.txt: awaited login -- cut short by the "
     "deadline | 'The bot sent no line.'\n"
     "s.txt | the scenario's end | unfinished scenario: Scenario deadline of 2 s reached before "
     "its /quit | 'Scenario deadline of 2 s reached before its /quit'\n"},
};

class RunEnds : public ::testing::TestWithParam<RunEnd> {};

TEST_P(RunEnds, WithOneVerdictInTheLogTheStatusAndTheReport) {
    const RunEnd& run = GetParam();
    test::ScriptDir dir;
    dir.write("s.txt", "/awaitlogin 20000\n/j Alice 0 CHAT\n/t Alice 0 !ping\n/await 20000 pong\n" +
                           run.lastCheck + "\n/quit\n");
    std::vector<std::string> options = {"--scenario", "s.txt", "--junit", "report.xml"};
    options.insert(options.end(), run.options.begin(), run.options.end());
    ServerProcess server(Args(0, options), dir.path.string());
    const int port = server.waitForChosenPort();
    BotClient bot;
    // With NeverComes no bot connects, and only the deadline ends the run.
    if (run.bot != BotPlay::NeverComes) {
        LogIn(bot, port);
        ASSERT_NE(bot.readUntil("!ping\"\r\n"), "");
        bot.send("pong\r\npong\r\n");
    }
    // Only the signal cases and the leaving bot act while the last check waits. The others end by
    // themselves.
    if (run.signal != 0 || run.bot == BotPlay::LeavesWhileItWaits) {
        ASSERT_TRUE(server.waitForLine("s.txt: awaited \"pong\" -- got"));
        // The last check begins in the turn after the one that passed the second.
        std::this_thread::sleep_for(Ms{200});
        if (run.signal != 0)
            server.signal(run.signal);
        else
            bot.close();
    }
    std::vector<std::string> log;
    // The bot keeps being read while the server ends, which also lets a closed BotClient be
    // passed.
    const std::optional<int> status = UntilItEnds(server, bot, log);
    ASSERT_TRUE(status.has_value()) << "the server still runs";
    EXPECT_EQ(*status, run.status);
    ASSERT_GE(log.size(), run.end.size());
    // The log's last run.end.size() lines. The cast gives the iterator arithmetic a signed
    // distance.
    EXPECT_EQ(std::vector<std::string>(log.end() - static_cast<std::ptrdiff_t>(run.end.size()),
                                       log.end()),
              run.end)
        << ::testing::PrintToString(log);
    // Exactly one verdict line, whichever way the run ended.
    EXPECT_EQ(std::count_if(log.begin(), log.end(),
                            [](const std::string& l) { return l.starts_with("Scenario finished"); }),
              1)
        << "one verdict";
    EXPECT_EQ(ReadReport(dir / "report.xml"), run.report);
}

// Each end is named by its letters and digits, e.g. "quitwitheverycheckpassed".
INSTANTIATE_TEST_SUITE_P(Ends, RunEnds, ::testing::ValuesIn(kRunEnds), LettersAndDigits<RunEnd>);

} // namespace
} // namespace robotenv::e2e
