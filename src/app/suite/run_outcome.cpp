/*
 * Judges a finished run from its facts. Check errors become failed test cases, and only when there
 * are none do the records, the server and the bot add theirs. The run passes when no case failed,
 * and a failed run gains summary lines for the console and the network-fault note in each failed
 * body. SkipFailures and SkippedRun turn failures, or a whole run, into skips, and ResultLine
 * gives the one line for each run.
 */
#include "app/suite/run_outcome.h"

#include "core/format.h"
#include "platform/child_processes.h"

#include <csignal>
#include <filesystem>
#include <sys/wait.h>

namespace robotenv {

namespace {

constexpr std::size_t kStderrLines = 10;
constexpr std::string_view kServerFailure = "server failure";
constexpr std::string_view kBotFailure = "bot failure";

std::vector<std::string> Lines(std::string_view text) {
    const std::vector<std::string_view> lines = SplitLines(text);
    // The views point into `text`, so they are copied into strings that outlive it.
    return {lines.begin(), lines.end()};
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += (text.empty() ? "" : "\n") + line;
    return text;
}

TestCase Failed(const CasePlace& at, std::string name, std::string_view type,
                std::string message, std::string body) {
    TestCase c;
    c.classname = at.classname;
    c.place = at.place;
    c.name = std::move(name);
    c.failed = true;
    c.type = type;
    c.message = std::move(message);
    c.summary = c.message;
    c.body = std::move(body);
    return c;
}

// A test id from a path: what CI systems take for a class name, its folders
// joined by dots, without what leads out of the folder the suite was given.
std::string ClassName(const std::filesystem::path& path) {
    std::string name;
    for (const std::filesystem::path& part : path.lexically_normal()) {
        const std::string word = part.string();
        // Empty parts, the root, "." and ".." are dropped: "../suite/net/a.txt" gives
        // "suite.net.a.txt".
        if (word.empty() || word == "/" || word == "." || word == "..")
            continue;
        name += (name.empty() ? "" : ".") + word;
    }
    return name;
}

// Where the script files of a scenario lie as the user finds them: the
// server names them from the scenario's folder.
PlaceOf PlacesIn(const Scenario& scenario) {
    // The folder is captured by value, so the function may outlive the scenario.
    return [folder = std::filesystem::path(scenario.name).parent_path()](const std::string& file,
                                                                         int line) {
        const std::filesystem::path script(file);
        const std::filesystem::path path =
            script.is_absolute() ? script : (folder / script).lexically_normal();
        const std::string where = path.string();
        return CasePlace{ClassName(path), line > 0 ? where + ":" + std::to_string(line) : where};
    };
}

// The network's faults a run had, for every failure of it to name.
std::string NetFaultsNote(const RunTally& records) {
    const std::optional<SettingsRecord>& settings = records.settings();
    if (!settings || settings->net.empty())
        return {};
    std::string faults;
    for (const std::string& fault : settings->net)
        faults += (faults.empty() ? "" : ", ") + fault;
    // The faults are joined with commas into one note that carries the seed.
    return FormatN(kMaxLogLine, "With the network faults %s (--seed %llu repeats them)",
                   faults.c_str(), static_cast<unsigned long long>(settings->seed));
}

// Why checks still waited when the records ended.
std::string UnendedWhy(const RunFacts& facts) {
    // The server's own trouble comes first, then its status, then the bare fact that it ended.
    if (!facts.serverTrouble.empty())
        return facts.serverTrouble;
    if (facts.serverStatus)
        return "the server ended with " + DescribeEnd(*facts.serverStatus) + " without a verdict";
    return "the server ended";
}

void AddServerCases(const RunFacts& facts, std::vector<TestCase>& cases) {
    const PlaceOf placeOf = PlacesIn(facts.scenario);
    // RecordCases' list replaces `cases`, so this has to run before the bot's case is added.
    cases = RecordCases(facts.records, facts.scenario.file, placeOf, UnendedWhy(facts));
    const CasePlace at = placeOf(facts.scenario.file, 0);
    // The server gets a case only for trouble, or for a nonzero status with no verdict; a status
    // of 0 without a verdict adds none here.
    if (!facts.serverTrouble.empty()) {
        cases.push_back(Failed(at, "the server", kServerFailure, facts.serverTrouble,
                               Joined(facts.serverLastLines)));
    } else if (!facts.records.verdict() && facts.serverStatus && *facts.serverStatus != 0) {
        cases.push_back(Failed(at, "the server", kServerFailure,
                               "the server ended with " + DescribeEnd(*facts.serverStatus) +
                                   " without a verdict",
                               Joined(facts.serverLastLines)));
    }
}

std::vector<std::string> Tail(const std::string& text, std::size_t count) {
    std::vector<std::string> lines = Lines(text);
    if (lines.size() > count)
        lines.erase(lines.begin(), lines.end() - static_cast<std::ptrdiff_t>(count));
    return lines;
}

void AddBotCase(const RunFacts& facts, std::vector<TestCase>& cases) {
    const CasePlace at = PlacesIn(facts.scenario)(facts.scenario.file, 0);
    const std::string stderrTail = Joined(Tail(facts.botStderr, kStderrLines));
    if (facts.botUnstartable) {
        // botTrouble is the reason when it is set, or when no early end is known; otherwise the
        // shell's status is described.
        const std::string why = !facts.botTrouble.empty() || !facts.botEarlyEnd
                                    ? facts.botTrouble
                                    : "the shell ended with " + DescribeEnd(*facts.botEarlyEnd);
        cases.push_back(Failed(at, "the bot", kBotFailure,
                               "the bot command cannot be started: " + why, stderrTail));
    } else if (facts.botLeftBeforeLogin) {
        // Before login, the bot's output is shown rather than its standard error, and an unknown
        // status counts as 0.
        cases.push_back(Failed(at, "the bot", kBotFailure,
                               "the bot ended before it logged in: " +
                                   DescribeShellEnd(facts.botEarlyEnd.value_or(0)),
                               Joined(Tail(facts.botOutput, kStderrLines))));
    } else if (facts.botEarlyEnd && *facts.botEarlyEnd != 0) {
        // An early end with status 0 fails nothing here; Details notes it instead.
        cases.push_back(Failed(at, "the bot", kBotFailure,
                               "the bot ended before the scenario did: " +
                                   DescribeShellEnd(*facts.botEarlyEnd),
                               stderrTail));
    }
}

// A heading and the lines below it.
struct Block {
    std::string heading;
    std::vector<std::string> lines;
};

// What the summary shows below a failed case.
std::vector<Block> Body(const TestCase& c, const RunFacts& facts) {
    if (c.type == kFailedCheck) {
        // "The bot's last lines:" and the lines, or "The bot sent no line.";
        // what it sent with no line end; then the line nearest to what was
        // awaited, when one is near.
        std::vector<Block> blocks;
        for (const std::string& line : Lines(c.body)) {
            // Each heading starts a block, and the first line always does; the other lines go
            // under the latest heading.
            if (blocks.empty() || line == kNearestLineHeading || IsUnendedTextLine(line))
                blocks.push_back({line, {}});
            else
                blocks.back().lines.push_back(line);
        }
        return blocks;
    }
    if (c.type == kBotFailure && facts.botLeftBeforeLogin && !facts.botOutput.empty())
        return {{"The bot's output ends:", Tail(facts.botOutput, kStderrLines)}};
    if (c.type == kServerFailure && !facts.serverLastLines.empty())
        return {{"The server's log ends:", facts.serverLastLines}};
    return {};
}

std::vector<std::string> Details(const Outcome& o, const RunFacts& facts) {
    std::vector<std::string> details;
    const std::string faults = NetFaultsNote(facts.records);
    for (const TestCase& c : o.cases) {
        if (!c.failed)
            continue;
        // Indents of two, four and six spaces set the case, its headings and their lines apart.
        details.push_back("  " + c.place + ": " + c.summary);
        for (const Block& block : Body(c, facts)) {
            details.push_back("    " + block.heading);
            for (const std::string& line : block.lines)
                details.push_back("      " + line);
        }
        // The network note repeats under each failed case.
        if (!faults.empty())
            details.push_back("    " + faults);
    }
    // When the bot left before login, the status-0 note and its standard error are left out.
    if (facts.botLeftBeforeLogin)
        return details;
    if (facts.botEarlyEnd && *facts.botEarlyEnd == 0)
        details.push_back("  The bot ended before the scenario did: status 0");
    if (!facts.botStderr.empty()) {
        details.push_back("  The bot's standard error ends:");
        for (const std::string& line : Tail(facts.botStderr, kStderrLines))
            details.push_back("    " + line);
    }
    return details;
}

} // namespace

std::string DescribeShellEnd(int status) {
    // The shell ends with 128 and the signal's number when its command was
    // killed by one.
    if (WIFEXITED(status) && WEXITSTATUS(status) > 128 && WEXITSTATUS(status) < 128 + NSIG)
        return DescribeEnd(status) + ", that of a command ended by " +
               DescribeEnd(WEXITSTATUS(status) - 128);
    return DescribeEnd(status);
}

bool ShellCouldNotRun(int status) {
    // 126 and 127 are the shell's codes for a command it cannot execute and for one it cannot
    // find.
    return WIFEXITED(status) && (WEXITSTATUS(status) == 126 || WEXITSTATUS(status) == 127);
}

Outcome JudgeRun(const RunFacts& facts) {
    Outcome o;
    o.name = facts.name;
    o.seconds = facts.seconds;
    o.botStderr = facts.botStderr;
    const PlaceOf placeOf = PlacesIn(facts.scenario);
    for (const ScriptFinding& finding : facts.checkErrors)
        o.cases.push_back(Failed(placeOf(finding.file, finding.line),
                                 finding.line > 0 ? FormatN(kMaxLogLine, "line %d: %s",
                                                            finding.line, finding.message.c_str())
                                                  : finding.message,
                                 "check error", finding.message, finding.text()));
    // When there are check errors, the records are not judged, and neither are the server and the
    // bot.
    if (facts.checkErrors.empty()) {
        AddServerCases(facts, o.cases);
        AddBotCase(facts, o.cases);
    }
    o.passed = true;
    // A run with no cases passes.
    for (const TestCase& c : o.cases)
        o.passed = o.passed && !c.failed;
    o.checks = facts.records.checksBegun();
    o.checksPassed = facts.records.checksPassed();
    if (o.passed)
        return o;
    // Details are taken before the fault note goes into the bodies, since Body splits a failed
    // check's body into blocks and Details adds the note itself.
    o.details = Details(o, facts);
    if (const std::string faults = NetFaultsNote(facts.records); !faults.empty())
        for (TestCase& c : o.cases)
            if (c.failed)
                c.body += (c.body.empty() ? "" : "\n") + faults;
    return o;
}

void SkipFailures(Outcome& o, const std::string& why) {
    if (o.passed)
        return;
    for (TestCase& c : o.cases) {
        if (!c.failed)
            continue;
        TestCase skipped;
        skipped.classname = c.classname;
        skipped.name = c.name;
        // The skip keeps the case's name, class, place and time; its type and body go.
        skipped.seconds = c.seconds;
        skipped.skipped = true;
        skipped.message = why;
        skipped.place = c.place;
        c = std::move(skipped);
    }
    // Checks become the passed count, so 3 passed of 5 shows as 3/3 rather than as failures.
    o.checks = o.checksPassed;
    o.skipped = why;
    o.details.clear();
}

Outcome SkippedRun(const Scenario& scenario, const std::string& name, const std::string& why) {
    Outcome o;
    o.name = name;
    TestCase c;
    // One case stands for the whole scenario, at its file with no line, and its checks stay 0.
    const CasePlace at = PlacesIn(scenario)(scenario.file, 0);
    c.classname = at.classname;
    c.place = at.place;
    c.name = "the scenario";
    c.skipped = true;
    c.message = why;
    o.cases.push_back(std::move(c));
    o.skipped = why;
    return o;
}

std::string ResultLine(const Outcome& o) {
    // A skip shows its reason, and otherwise PASS or FAIL; the buffer is twice a log line to leave
    // room for the name.
    if (!o.skipped.empty())
        return FormatN(kMaxLogLine * 2, "SKIP %s (%d/%d checks, %.2f s): %s", o.name.c_str(),
                       o.checksPassed, o.checks, o.seconds, o.skipped.c_str());
    return FormatN(kMaxLogLine * 2, "%s %s (%d/%d checks, %.2f s)", o.passed ? "PASS" : "FAIL",
                   o.name.c_str(), o.checksPassed, o.checks, o.seconds);
}

} // namespace robotenv
