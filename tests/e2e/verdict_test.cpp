// The scenario's verdict as a CI job sees it: the exit status and the log
// lines of whole runs, each a scenario played against a small bot.
#include "e2e/running.h"
#include "support/gcc12_restrict.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace robotenv::e2e {
namespace {

using Lines = std::vector<std::string>;

// What the bot does after its login, one step at a time: wait for a text
// from the server, then say a line or hang up; or wait until the server ends
// its connection and come back, logging in anew. A bot that never logs in has
// no steps and `logsIn` false.
struct Step {
    // Text the bot reads for before it acts; an empty text is found at once, since
    // std::string::find of "" returns 0, so the step acts as soon as the previous one is done.
    std::string waitFor;
    // Sent with "\r\n" appended, so a text that holds "\r\n" itself, as "pong\r\npong", reaches
    // the server as two lines.
    std::string say;
    // When set, the bot closes its connection instead of saying anything, and the test stops
    // reading from it.
    bool hangUp = false;
    // When set, the other fields are ignored: the bot waits for the server to end its connection,
    // then a fresh bot connects and logs in.
    bool comeBack = false;
};

// One row of the table below, its fields in the order the brace lists in kRuns give them.
struct VerdictRun {
    // Shown by PrintTo, and turned into the test instance's name at INSTANTIATE_TEST_SUITE_P.
    std::string name;
    // File name to contents, each written into the test's script directory before the server
    // starts.
    std::map<std::string, std::string> files;
    // The options after "--headless --port N"; the login script among them.
    std::vector<std::string> options;
    // When false the test never connects a bot, and `bot` is not played.
    bool logsIn = true;
    // Played in order, only when `logsIn` is true.
    std::vector<Step> bot;
    // The exit status the server must end with: 0 where every check passed, 1 where a check
    // failed, a script erred or the run was cut short, 2 where the start itself was refused.
    int status;
    // Lines the log must show in this order, others between them. A line
    // that ends in "*" matches every line that begins with what is before it,
    // one that begins with "*" every line that ends with what follows it.
    Lines log;
    // A text standard error must hold; none when empty.
    std::string error;
};

// gtest calls this to print a parameter, so failure messages name the run rather than dumping its
// bytes.
void PrintTo(const VerdictRun& run, std::ostream* out) {
    *out << run.name;
}

bool Matches(const std::string& expected, const std::string& line) {
    // An empty `expected` skips both star rules and matches only an empty line.
    if (!expected.empty() && expected.back() == '*')
        return line.starts_with(expected.substr(0, expected.size() - 1));
    // Here `expected` does not end in "*"; "* closed: x" matches "Bot closed: x" because "Bot
    // closed: x" ends with " closed: x".
    if (!expected.empty() && expected.front() == '*')
        return line.ends_with(expected.substr(1));
    // Without a star the whole line must be equal, case included.
    return line == expected;
}

// The lines of `expected` that `log` does not show in their order.
Lines Missing(const Lines& expected, const Lines& log) {
    // Stays empty when every expected line is found in order.
    Lines missing;
    // Search start; only moves past lines that matched, so each log line answers at most one
    // expected line.
    auto at = log.begin();
    // Greedy: each expected line takes the first match at or after `at`. For expected {A, B, C}
    // and log {x, A, B}, A and B are found and C alone is missing.
    for (const std::string& line : expected) {
        auto found =
            std::find_if(at, log.end(), [&](const std::string& l) { return Matches(line, l); });
        // A missing line leaves `at` where it was, so the later expected lines are still looked
        // for from the last match rather than failing with it.
        if (found == log.end()) {
            missing.push_back(line);
            continue;
        }
        // Past the match, so two equal expected lines need two log lines.
        at = found + 1;
    }
    return missing;
}

std::string Sixty(int lines) {
    // About 44 bytes a line: the whole far beyond 2047 bytes.
    std::string text;
    for (int i = 1; i <= lines; ++i)
        text += "/i line " + std::to_string(i) + " of a scenario that runs whole\n";
    // The "/awaitlogin" is the one check, so the verdict reads "1 checks", and the "/quit" lets
    // the run end with status 0.
    return "/awaitlogin 1000\n" + text + "/quit\n";
}

// Start of the verdict line each run's log must end on; the second test spells the same text out.
const std::string kVerdict = "Scenario finished: ";
// The "/refute" after the "/awaitline" fails if a second "pong" follows within 1000 ms, which
// tells a bot that answers once from one that answers twice.
const std::string kAnswersOnce =
    "/awaitlogin 20000\n/t Alice 0 !ping\n/awaitline 2000 pong\n/refute 1000 pong\n/quit\n";
// The "/s 1500" gives a bot that hangs up after its answer time to leave before "/quit", so its
// leaving is logged and counted.
const std::string kPingedAndWaits =
    "/awaitlogin 20000\n/t Alice 0 !ping\n/awaitline 2000 pong\n/s 1500\n/quit\n";

// Each entry lists name, files, options, logsIn, bot, status, log and error in that order; `{}` as
// the last field means standard error must be empty.
const VerdictRun kRuns[] = {
    {"a bot that answers passes",
     {{"s.txt", "/j Alice 0 CHAT\n/t Alice 0 !ping\n/await 20000 pong\n/quit\n"}},
     {"-script", "s.txt"},
     true,
     {{"!ping", "pong"}},
     0,
     {"s.txt: awaited \"pong\" -- got \"pong\" after *",
      kVerdict + "1 checks, 1 passed, 0 failed, 0 script errors"},
     {}},
    {"an answer that never comes fails after its time",
     {{"s.txt", "/await 300 pong\n/quit\n"}},
     {"-script", "s.txt"},
     true,
     {},
     1,
     {"s.txt: awaited \"pong\" -- timed out after 300 ms",
      kVerdict + "1 checks, 0 passed, 1 failed, 0 script errors"},
     {}},
    {"/quiet is no /quit, and counts as a script error",
     {{"s.txt", "/j Alice 0 CHAT\n/quiet now, Alice\n/t Alice 0 !ping\n/await 20000 pong\n"
                "/quit\n"}},
     {"-script", "s.txt"},
     true,
     {{"!ping", "pong"}},
     1,
     {"s.txt: unrecognized command \"/quiet now, Ali\"", "s.txt: awaited \"pong\" -- got*",
      kVerdict + "1 checks, 1 passed, 0 failed, 1 script errors"},
     {}},
    {"misspelt and glued command words are no commands",
     {{"s.txt", "/awiat 1000 pong\n/await2000 pong\n/q\n/quit\n"}},
     {"-script", "s.txt"},
     true,
     {},
     1,
     {"s.txt: unrecognized command \"/awiat 1000 pon\"",
      "s.txt: unrecognized command \"/await2000 pong\"", "s.txt: unrecognized command \"/q\"",
      kVerdict + "0 checks, 0 passed, 0 failed, 3 script errors -- no check was made"},
     {}},
    {"a check without text is malformed",
     {{"s.txt", "/await 2000\n/await soon pong\n/quit\n"}},
     {"-script", "s.txt"},
     true,
     {},
     1,
     {"s.txt: malformed command \"/await 2000\" -- skipping",
      "s.txt: malformed command \"/await soon pong\" -- skipping",
      kVerdict + "0 checks, 0 passed, 0 failed, 2 script errors -- no check was made"},
     {}},
    {"failures of user events count",
     {{"s.txt", "/j Alice 0\n/t Alice\n/k Alice\n/l Nobody\n/r 5\n/quit\n"}},
     {"-script", "s.txt"},
     true,
     {},
     1,
     {"s.txt: malformed user*", "s.txt: malformed user message*", "s.txt: malformed boot*",
      "s.txt: user deleted by \"/l Nobody\" not in list!",
      "s.txt: incomplete script load line \"/r 5\"",
      kVerdict + "0 checks, 0 passed, 0 failed, 5 script errors -- no check was made"},
     {}},
    {"/quit cuts short the check another script waits on",
     {{"main.txt", "/r 0 side.txt\n/await 20000 go\n/quit\n"},
      {"side.txt", "/i side waits\n/await 600000 never\n"}},
     {"-script", "main.txt"},
     true,
     {{"side waits", "go"}},
     1,
     {"main.txt: awaited \"go\" -- got*", "side.txt: awaited \"never\" -- cut short by /quit",
      kVerdict + "2 checks, 1 passed, 1 failed, 0 script errors"},
     {}},
    {"a long scenario runs whole, to its /quit",
     {{"long.txt", Sixty(60)}},
     {"-script", "long.txt"},
     true,
     {},
     0,
     {"long.txt: information: line 1 of*", "long.txt: information: line 60 of*",
      kVerdict + "1 checks, 1 passed, 0 failed, 0 script errors"},
     {}},
    {"a last line without a line end runs",
     {{"s.txt", "/awaitlogin 1000\n/i hello\n/quit"}},
     {"-script", "s.txt"},
     true,
     {},
     0,
     {"s.txt: information: hello", kVerdict + "1 checks, 1 passed, 0 failed, 0 script errors"},
     {}},
    {"a file larger than 1 MiB does not run at all",
     {{"main.txt", "/ex 0 big.txt\n"}, {"big.txt", "/quit\n" + std::string(1024 * 1024, '#')}},
     {"-script", "main.txt", "--deadline", "3"},
     true,
     {},
     1,
     {"Scenario deadline of 3 s reached",
      kVerdict + "0 checks, 0 passed, 0 failed, 1 script errors -- cut short before its /quit"},
     kBox + "Unable to open script big.txt: file is larger than 1 MiB"},
    {"a login script that cannot be opened ends the start",
     {},
     {"-script", "nosuch.txt"},
     false,
     {},
     2,
     {},
     kBox + "Unable to open script nosuch.txt: No such file or directory"},
    {"a login script that is a directory ends the start",
     {},
     {"-script", "."},
     false,
     {},
     2,
     {},
     kBox + "Unable to open script .: not a regular file"},
    // Standard input is a pipe here: read, it would hold the server up for good.
    {"a login script that is a pipe ends the start",
     {},
     {"-script", StandardInputName()},
     false,
     {},
     2,
     {},
     kBox + "Unable to open script " + StandardInputName() + ": not a regular file"},
    {"a script that is a pipe is refused at once and counts",
     {{"s.txt", "/ex 0 " + StandardInputName() + "\n"}},
     {"-script", "s.txt", "--deadline", "3"},
     true,
     {},
     1,
     {"Scenario deadline of 3 s reached",
      kVerdict + "0 checks, 0 passed, 0 failed, 1 script errors -- cut short before its /quit"},
     kBox + "Unable to open script " + StandardInputName() + ": not a regular file"},
    {"a script that cannot be opened counts",
     {{"s.txt", "/ex 0 missing.txt\n"}},
     {"-script", "s.txt", "--deadline", "3"},
     true,
     {},
     1,
     {kVerdict + "0 checks, 0 passed, 0 failed, 1 script errors -- cut short before its /quit"},
     kBox + "Unable to open script missing.txt: No such file or directory"},
    {"the bot's leaving fails the waiting check at once",
     {{"s.txt", "/t Alice 0 !ping\n/await 600000 pong\n/quit\n"}},
     {"-script", "s.txt"},
     true,
     {{"!ping", "", true}},
     1,
     {"s.txt: the bot disconnected unasked (the bot disconnected) -- after line 2",
      "s.txt: awaited \"pong\" -- the bot disconnected",
      kVerdict + "2 checks, 0 passed, 2 failed, 0 script errors"},
     {}},
    {"a check begun with no bot logged in waits for the next bot",
     {{"s.txt", "/r 2 late.txt\n/i bye\n"}, {"late.txt", "/await 1000 x\n/quit\n"}},
     {"-script", "s.txt"},
     true,
     {{"bye", "", true}},
     1,
     {"late.txt: awaited \"x\" -- timed out after 1000 ms",
      kVerdict + "1 checks, 0 passed, 1 failed, 0 script errors"},
     {}},
    {"the deadline ends a server whose bot never logs in",
     {{"s.txt", "/quit\n"}},
     {"-script", "s.txt", "--deadline", "2"},
     false,
     {},
     1,
     {"Scenario deadline of 2 s reached",
      kVerdict + "0 checks, 0 passed, 0 failed, 0 script errors -- cut short before its /quit"},
     {}},
    {"the deadline cuts short a waiting check",
     {{"s.txt", "/await 600000 never\n/quit\n"}},
     {"-script", "s.txt", "--deadline", "3"},
     true,
     {},
     1,
     {"Scenario deadline of 3 s reached", "s.txt: awaited \"never\" -- cut short by the deadline",
      kVerdict + "1 checks, 0 passed, 1 failed, 0 script errors -- cut short before its /quit"},
     {}},
    // Scenarios that start with the server, against bots that come back, never
    // come, talk too much or answer in another case.
    {"a dropped bot that comes back passes",
     {{"s.txt", "/awaitlogin 20000\n/t Alice 0 !ping\n/awaitline 20000 pong\n/drop\n"
                "/awaitclose 1000\n/awaitlogin 20000\n/t Alice 0 !ping\n/awaitline 20000 pong\n"
                "/quit\n"}},
     {"--scenario", "s.txt"},
     true,
     {{"!ping", "pong"}, {"", "", false, true}, {"!ping", "pong"}},
     0,
     {"s.txt: awaited login -- Tester logged in after *",
      "s.txt: awaited line \"pong\" -- got \"pong\" after *", "s.txt: dropped the bot's connection",
      "Connection from *", "s.txt: awaited close -- the connection ended after *",
      "s.txt: awaited login -- Tester logged in after *",
      "s.txt: awaited line \"pong\" -- got \"pong\" after *",
      kVerdict + "5 checks, 5 passed, 0 failed, 0 script errors"},
     {}},
    {"a dropped bot that does not come back fails",
     {{"s.txt", "/awaitlogin 20000\n/drop\n/awaitlogin 1500\n/quit\n"}},
     {"--scenario", "s.txt"},
     true,
     {},
     1,
     {"s.txt: awaited login -- Tester logged in after *", "s.txt: dropped the bot's connection",
      "s.txt: awaited login -- timed out after 1500 ms",
      kVerdict + "2 checks, 1 passed, 1 failed, 0 script errors"},
     {}},
    {"a bot that never logs in fails the login check",
     {{"s.txt", "/awaitlogin 500\n/drop\n/quit\n"}},
     {"--scenario", "s.txt"},
     false,
     {},
     1,
     {"s.txt: awaited login -- timed out after 500 ms", "s.txt: no bot connected to drop",
      kVerdict + "1 checks, 0 passed, 1 failed, 1 script errors -- no bot logged in during the "
                 "scenario"},
     {}},
    {"a bot that talks too much fails the refute at once",
     {{"s.txt", "/awaitlogin 20000\n/t Alice 0 !ping\n/refute 600000 spam\n/quit\n"}},
     {"--scenario", "s.txt"},
     true,
     {{"!ping", "pong"}, {"", "buy spam now"}},
     1,
     {"s.txt: refuted \"spam\" -- got \"buy spam now\" after *",
      kVerdict + "2 checks, 1 passed, 1 failed, 0 script errors"},
     {}},
    {"a bot that answers in another case fails the whole line",
     {{"s.txt", "/awaitlogin 20000\n/t Alice 0 !ping\n/awaitline 1000 pong\n"
                "/awaitre 1000 (?i)^pong\\$\n/refute 300 PONG\n/quit\n"}},
     {"--scenario", "s.txt"},
     true,
     {{"!ping", "PONG"}},
     1,
     {"s.txt: awaited line \"pong\" -- timed out after 1000 ms",
      "s.txt: awaited pattern \"(?i)^pong$\" -- got \"PONG\", which came *",
      "s.txt: refuted \"PONG\" -- not said in 300 ms",
      kVerdict + "4 checks, 3 passed, 1 failed, 0 script errors"},
     {}},
    {"a scenario and a login script run side by side",
     {{"s.txt", "/awaitlogin 20000\n/awaitline 20000 pong\n/quit\n"},
      {"login.txt", "/t Alice 0 !ping\n"}},
     {"--scenario", "s.txt", "-script", "login.txt"},
     true,
     {{"!ping", "pong"}},
     0,
     {"s.txt: awaited line \"pong\" -- got*",
      kVerdict + "2 checks, 2 passed, 0 failed, 0 script errors"},
     {}},
    {"the deadline cuts short a login check",
     {{"s.txt", "/awaitlogin 600000\n/quit\n"}},
     {"--scenario", "s.txt", "--deadline", "2"},
     false,
     {},
     1,
     {"Scenario deadline of 2 s reached", "s.txt: awaited login -- cut short by the deadline",
      kVerdict + "1 checks, 0 passed, 1 failed, 0 script errors -- cut short before its /quit"},
     {}},
    // Runs that once passed a bot that failed, or gave no reason.
    {"a line of the bot's first connection does not answer a check of its second",
     {{"s.txt", "/awaitlogin 5000\n/j Alice 0 CHAT\n/t Alice 0 !ping\n/t Alice 0 !ping\n"
                "/awaitline 2000 pong\n/s 500\n/drop\n/awaitclose 2000\n/awaitlogin 5000\n"
                "/t Alice 0 !ping\n/awaitline 2000 pong\n/quit\n"}},
     {"--scenario", "s.txt"},
     true,
     // The first bot answers both pings; the second one is silent.
     {{"!ping", "pong"}, {"!ping", "pong"}, {"", "", false, true}},
     1,
     {"s.txt: awaited line \"pong\" -- got \"pong\" after *",
      "s.txt: dropped the bot's connection",
      "* closed: the scenario dropped the connection",
      "s.txt: awaited close -- the connection ended after *",
      "s.txt: awaited line \"pong\" -- timed out after 2000 ms",
      kVerdict + "5 checks, 4 passed, 1 failed, 0 script errors"},
     {}},
    {"a byte-order mark before the first line is skipped",
     {{"s.txt", "\xEF\xBB\xBF/await 1000 never said\n/quit\n"}},
     {"-script", "s.txt"},
     true,
     {},
     1,
     {"s.txt: awaited \"never said\" -- timed out after 1000 ms",
      kVerdict + "1 checks, 0 passed, 1 failed, 0 script errors"},
     {}},
    {"lines that look like commands but do not run are warned of",
     {{"s.txt", "  /await 3000 never said\n\t/await 3000 never said\nawait 2000 pong\n/quit\n"}},
     {"-script", "s.txt"},
     true,
     {},
     1,
     {"s.txt: warning: line 1 does not run: blanks before its \"/\"",
      "s.txt: warning: line 2 does not run: a tab before its \"/\"",
      "s.txt: warning: line 3 does not run: \"await\" without its \"/\"",
      kVerdict + "0 checks, 0 passed, 0 failed, 0 script errors -- no check was made"},
     {}},
    {"a dollar sign that begins no variable makes a check malformed",
     {{"s.txt", "/j Alice 0 CHAT\n/t Alice 0 !ping\n/awaitre 2000 ^pong$\n"
                "/await 2000 costs $5\n/await 2000 costs \\$5\n/quit\n"}},
     {"-script", "s.txt"},
     true,
     {{"!ping", "pong and more"}, {"", "costs 5 dollars"}, {"", "costs $5"}},
     1,
     {"s.txt: malformed check \"/awaitre 2000 ^pong\" -- a \"$\" in it begins no variable*",
      "s.txt: malformed check \"/await 2000 costs 5\" -- a \"$\" in it begins no variable*",
      "s.txt: awaited \"costs $5\" -- got \"costs $5\" after *",
      kVerdict + "1 checks, 1 passed, 0 failed, 2 script errors"},
     {}},
    {"checks that passed do not pass a scenario cut short by the deadline",
     {{"s.txt", "/awaitlogin 5000\n/j Alice 0 CHAT\n/t Alice 0 !ping\n/await 5000 pong\n"}},
     {"--scenario", "s.txt", "--deadline", "3"},
     true,
     {{"!ping", "pong"}},
     1,
     {"Scenario deadline of 3 s reached",
      kVerdict + "2 checks, 2 passed, 0 failed, 0 script errors -- cut short before its /quit"},
     {}},
    {"a line longer than 511 bytes says why the connection ended",
     {{"s.txt", "/t Alice 0 !ping\n/await 20000 hello\n/quit\n"}},
     {"-script", "s.txt"},
     true,
     {{"!ping", std::string(600, 'x')}},
     1,
     {"* closed: the bot's line is longer than 511 bytes",
      "s.txt: the bot disconnected unasked (the bot's line is longer than 511 bytes) -- after "
      "line 2",
      "s.txt: awaited \"hello\" -- the bot's line is longer than 511 bytes",
      kVerdict + "2 checks, 0 passed, 2 failed, 0 script errors"},
     kBox + "Connection closed: the bot's line is longer than 511 bytes."},
    {"a check begun before any bot logged in waits for one",
     {{"s.txt", "/await 1000 x\n/quit\n"}},
     {"--scenario", "s.txt"},
     false,
     {},
     1,
     {"s.txt: awaited \"x\" -- timed out after 1000 ms",
      kVerdict + "1 checks, 0 passed, 1 failed, 0 script errors -- no bot logged in during the "
                 "scenario"},
     {}},
    {"a scenario that cannot be opened ends the start",
     {},
     {"--scenario", "nosuch.txt"},
     false,
     {},
     2,
     {},
     kBox + "Unable to open script nosuch.txt: No such file or directory"},
    // A pattern's "\d" is the pattern's: a digit, not the letter d.
    {"a bot that rolls a digit passes a pattern of a digit",
     {{"s.txt", "/awaitlogin 20000\n/t Alice 0 !roll\n/awaitre 2000 ^rolled \\d\\$\n/quit\n"}},
     {"--scenario", "s.txt"},
     true,
     {{"!roll", "rolled 4"}},
     0,
     {"s.txt: awaited pattern \"^rolled \\d$\" -- got \"rolled 4\" after *",
      kVerdict + "2 checks, 2 passed, 0 failed, 0 script errors"},
     {}},
    {"a bot that rolls the letter d fails a pattern of a digit",
     {{"s.txt", "/awaitlogin 20000\n/t Alice 0 !roll\n/awaitre 1000 ^rolled \\d\\$\n/quit\n"}},
     {"--scenario", "s.txt"},
     true,
     {{"!roll", "rolled d"}},
     1,
     {"s.txt: awaited pattern \"^rolled \\d$\" -- timed out after 1000 ms",
      kVerdict + "2 checks, 1 passed, 1 failed, 0 script errors"},
     {}},
    // Bots with one realistic bug each that the checks once let pass, and
    // the same scenarios against a bot without it.
    {"a bot that answers twice fails the refute after the await",
     {{"s.txt", kAnswersOnce}},
     {"--scenario", "s.txt"},
     true,
     {{"!ping", "pong\r\npong"}},
     1,
     {"s.txt: awaited line \"pong\" -- got \"pong\" after *",
      "s.txt: refuted \"pong\" -- got \"pong\"*",
      kVerdict + "3 checks, 2 passed, 1 failed, 0 script errors"},
     {}},
    {"a bot that answers once passes the refute after the await",
     {{"s.txt", kAnswersOnce}},
     {"--scenario", "s.txt"},
     true,
     {{"!ping", "pong"}},
     0,
     {"s.txt: refuted \"pong\" -- not said in 1000 ms",
      kVerdict + "3 checks, 3 passed, 0 failed, 0 script errors"},
     {}},
    {"a left-over answer is said to have come before the check began",
     {{"s.txt", "/awaitlogin 20000\n/t Alice 0 !ping\n/awaitline 2000 pong\n/s 300\n"
                "/t Alice 0 !PING\n/awaitline 2000 pong\n/quit\n"}},
     {"--scenario", "s.txt"},
     true,
     {{"!ping", "pong\r\npong"}},
     0,
     {"s.txt: awaited line \"pong\" -- got \"pong\" after *",
      "s.txt: awaited line \"pong\" -- got \"pong\", which came *"},
     {}},
    {"a password said again after the login fails the refute after /awaitlogin",
     {{"s.txt", "/awaitlogin 10000\n/refute 1500 hunter2\n/quit\n"}},
     {"--scenario", "s.txt"},
     true,
     {{"", "hunter2"}},
     1,
     {"s.txt: refuted \"hunter2\" -- got \"hunter2\"*",
      kVerdict + "2 checks, 1 passed, 1 failed, 0 script errors"},
     {}},
    {"a refute before the login passes a bot that keeps its password",
     {{"s.txt", "/refute 1500 hunter2\n/awaitlogin 10000\n/quit\n"}},
     {"--scenario", "s.txt"},
     true,
     {},
     0,
     {"s.txt: refuted \"hunter2\" -- not said in 1500 ms",
      kVerdict + "2 checks, 2 passed, 0 failed, 0 script errors"},
     {}},
    {"/never catches a password said on any connection",
     {{"s.txt", "/never hunter2\n/awaitlogin 10000\n/s 1000\n/quit\n"}},
     {"--scenario", "s.txt"},
     true,
     {{"", "hunter2"}},
     1,
     {"s.txt: refuted throughout \"hunter2\" -- got \"hunter2\"*",
      kVerdict + "2 checks, 1 passed, 1 failed, 0 script errors"},
     {}},
    {"a scenario whose bot never connects sends nothing and fails",
     {{"s.txt", "/flood 1000 0 3000\n/j U1 0 CHAT\n/quit\n"}},
     {"--scenario", "s.txt"},
     false,
     {},
     1,
     {"s.txt:2: \"/j U1 0 CHAT\" sent nothing: no bot is connected",
      kVerdict + "1 checks, 1 passed, 0 failed, 1 script errors -- no bot logged in during the "
                 "scenario"},
     {}},
    {"a bot that crashes after its answer fails as it leaves, whatever comes after",
     {{"s.txt", kPingedAndWaits}},
     {"--scenario", "s.txt"},
     true,
     {{"!ping", "pong"}, {"", "", true}},
     1,
     {"s.txt: the bot disconnected unasked (the bot disconnected) -- after line *",
      kVerdict + "3 checks, 2 passed, 1 failed, 0 script errors"},
     {}},
    {"a bot that stays passes the scenario it crashed in",
     {{"s.txt", kPingedAndWaits}},
     {"--scenario", "s.txt"},
     true,
     {{"!ping", "pong"}},
     0,
     {kVerdict + "2 checks, 2 passed, 0 failed, 0 script errors"},
     {}},
};

// Parameterized fixture, so each entry of kRuns runs as its own test.
class Verdict : public ::testing::TestWithParam<VerdictRun> {};

// Every run ends by itself, well within this.
constexpr Ms kRunEnds{60000};

// Starts the server on the run's files, plays the bot's steps, reads the log until the server
// exits, then compares its status, log lines and standard error to the run's.
TEST_P(Verdict, EndsWithItsStatusAndLines) {
    // A reference into the static table, valid for the whole test.
    const VerdictRun& run = GetParam();
    test::ScriptDir dir;
    // All files exist before the server starts, since a login script is opened at start.
    for (const auto& [name, text] : run.files)
        dir.write(name, text);
    // The first argument of Args stands where the "N" of "--port N" does, and the port the server
    // ends up on is read back on the next line.
    ServerProcess server(Args(0, run.options), dir.path.string());
    // The bot cannot connect before this returns.
    const int port = server.waitForChosenPort();
    // Held through a pointer so that a comeBack step can replace it with a fresh connection.
    auto bot = std::make_unique<BotClient>();
    // Decides whether the read loop below keeps draining the bot; a hangUp step clears it, and a
    // comeBack step leaves it as it was.
    bool connected = run.logsIn;
    // Runs with `logsIn` false connect nothing, so the server sees no bot at all.
    if (run.logsIn) {
        // ASSERT_NO_FATAL_FAILURE stops the test here if the login helper failed an assertion,
        // instead of playing steps on a bot that never logged in.
        ASSERT_NO_FATAL_FAILURE(StartLogIn(*bot, port));
        for (const Step& step : run.bot) {
            if (step.comeBack) {
                // The server must end the old connection first, as after a "/drop"; the check
                // bounds the wait at kRunEnds.
                ASSERT_TRUE(bot->waitClosed(kRunEnds));
                // Replacing the pointer destroys the closed client before the new one logs in.
                bot = std::make_unique<BotClient>();
                ASSERT_NO_FATAL_FAILURE(StartLogIn(*bot, port));
                continue;
            }
            // readUntil returns what it read, which must hold the text; with an empty `waitFor`
            // this always passes at once.
            ASSERT_NE(bot->readUntil(step.waitFor, kRunEnds).find(step.waitFor), std::string::npos)
                << step.waitFor;
            // Closing makes the server see the bot leave unasked, as in the runs that expect "the
            // bot disconnected".
            if (step.hangUp) {
                bot->close();
                connected = false;
            } else
                bot->send(step.say + "\r\n");
        }
    }
    // The bot reads on, so that the server's sends never wait for it.
    Lines log;
    std::optional<int> status;
    // Each pass takes up to about 60 ms, 10 reading the bot and 50 waiting for the exit, and the
    // loop gives up after kRunEnds with `status` still empty.
    for (auto end = std::chrono::steady_clock::now() + kRunEnds;
         !status && std::chrono::steady_clock::now() < end;) {
        // A closed bot is not read, since its socket is gone.
        if (connected)
            bot->readFor(Ms{10});
        // Lines are moved out as they come, so the server's log output is drained while it runs,
        // not only at its exit.
        for (std::string& line : server.takeLines())
            log.push_back(std::move(line));
        // Empty while the server still runs, which keeps the loop going.
        status = server.waitExit(Ms{50});
    }
    // Lines logged just before the exit can still be in transit; reading stops once 500 ms pass
    // with no new line.
    while (auto line = server.readLine(Ms{500}))
        log.push_back(*line);
    // ASSERT rather than EXPECT, since the checks after it read `*status`.
    ASSERT_TRUE(status.has_value()) << "the server still runs";
    // Compared exactly, so a run that should fail with 1 does not pass on a 2.
    EXPECT_EQ(*status, run.status);
    // Compared to an empty list so that a failure prints exactly the lines not found, followed by
    // the whole log.
    EXPECT_EQ(Missing(run.log, log), Lines{}) << ::testing::PrintToString(log);
    // A run that names an error needs it as a substring of standard error; any other run needs
    // standard error to be empty.
    if (!run.error.empty())
        EXPECT_NE(server.errorOutput().find(run.error), std::string::npos) << server.errorOutput();
    else
        EXPECT_EQ(server.errorOutput(), "");
}

// The fourth argument builds each instance's test name from the run, and gtest accepts only
// letters, digits and underscores in such names.
INSTANTIATE_TEST_SUITE_P(Runs, Verdict, ::testing::ValuesIn(kRuns), LettersAndDigits<VerdictRun>);

// A log that nobody reads at the end holds the server there; the bot's
// connection ends only after the verdict is out, so that a supervisor that
// sees the bot go finds the verdict in the log.
TEST(Verdict, IsInTheLogBeforeTheBotsConnectionEnds) {
    // A fresh script directory for this test alone.
    test::ScriptDir dir;
    // More log than a pipe holds, all logged in the turn of the /quit.
    std::string script = "/awaitlogin 20000\n";
    // 2000 lines of 60 "x" each, all written to the log once "/quit" is reached.
    for (int i = 0; i < 2000; ++i)
        script += "/i " + std::string(60, 'x') + "\n";
    // One "/awaitlogin" is the only check, hence "1 checks" in the verdict at the end.
    dir.write("s.txt", script + "/quit\n");
    // "--scenario" runs the script from the start, so its "/awaitlogin" waits for the bot below.
    ServerProcess server(Args(0, {"--scenario", "s.txt"}), dir.path.string());
    // The bot cannot connect before the port is known.
    const int port = server.waitForChosenPort();
    // A single connection: nothing here drops the bot or makes it come back.
    BotClient bot;
    // Logging in passes the "/awaitlogin", so the server reaches the "/i" lines and the "/quit".
    ASSERT_NO_FATAL_FAILURE(StartLogIn(bot, port));
    // The bot reads on while the server is held up by its log.
    const auto reading = std::chrono::steady_clock::now() + Ms{1000};
    // For one second nobody reads the server's log; waitClosed(100) must return false on each try,
    // since the server may not end the connection before its verdict is out.
    while (std::chrono::steady_clock::now() < reading)
        ASSERT_FALSE(bot.waitClosed(Ms{100})) << "the connection ended before the log was out";
    // Only now is the log read, which lets the server go on.
    Lines log;
    // Up to 5000 ms per line; a longer silence ends the loop with what was read.
    while (auto line = server.readLine(Ms{5000})) {
        log.push_back(*line);
        // Stops at the verdict, so that the last line kept is the verdict itself.
        if (line->starts_with("Scenario finished: "))
            break;
    }
    // Guards the `log.back()` below.
    ASSERT_FALSE(log.empty());
    // Fails when the loop ended on a timeout, since the last line kept is then not the verdict.
    EXPECT_EQ(log.back(), "Scenario finished: 1 checks, 1 passed, 0 failed, 0 script errors");
    // The connection may end only now, after the verdict has been read from the log.
    EXPECT_TRUE(bot.waitClosed());
    // The one check passed and "/quit" was reached, so the exit status must be 0.
    EXPECT_EQ(server.waitExit(), 0);
}

} // namespace
} // namespace robotenv::e2e
