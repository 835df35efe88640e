#include "app/suite/run_outcome.h"

#include "app/suite/bot_lines.h"
#include "commands/script/junit_report.h"
#include "core/format.h"
#include "platform/child_processes.h"

#include <charconv>
#include <csignal>
#include <filesystem>
#include <sys/wait.h>

namespace robotenv {

namespace {

constexpr std::size_t kBotLines = 5;
constexpr std::size_t kStderrLines = 10;
constexpr std::string_view kServerFailure = "server failure";
constexpr std::string_view kBotFailure = "bot failure";
constexpr std::string_view kUnfinished = "unfinished scenario";

std::vector<std::string> Lines(std::string_view text) {
    const std::vector<std::string_view> lines = SplitLines(text);
    return {lines.begin(), lines.end()};
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += (text.empty() ? "" : "\n") + line;
    return text;
}

TestCase Failed(std::string classname, std::string name, std::string_view type,
                std::string message, std::string body) {
    return {std::move(classname), std::move(name), "0.000",           true,
            false,                std::string(type), std::move(message), std::move(body)};
}

// Where a case of the scenario's report points, as the user finds the file:
// the script's name is its server's, in the scenario's folder.
std::string Where(const Scenario& scenario, const TestCase& c) {
    const std::filesystem::path script(c.classname);
    std::string where = script.is_absolute()
                            ? c.classname
                            : (std::filesystem::path(scenario.name).parent_path() / script)
                                  .lexically_normal()
                                  .string();
    int line = 0;
    if (c.name.starts_with("line ")) {
        const char* first = c.name.data() + 5;
        std::from_chars(first, c.name.data() + c.name.size(), line);
    }
    return line > 0 ? where + ":" + std::to_string(line) : where;
}

// A heading and the lines below it.
struct Block {
    std::string heading;
    std::vector<std::string> lines;
};

Block BotSaid(const std::string& transcript) {
    const std::vector<std::string> lines = LastBotLines(transcript, kBotLines);
    if (lines.empty())
        return {"The bot sent nothing.", {}};
    return {"The bot's last lines:", lines};
}

std::vector<std::string> Tail(const std::string& text, std::size_t count) {
    std::vector<std::string> lines = Lines(text);
    if (lines.size() > count)
        lines.erase(lines.begin(), lines.end() - static_cast<std::ptrdiff_t>(count));
    return lines;
}

// What the summary shows below a failed case.
std::vector<Block> Body(const TestCase& c, const RunFacts& facts) {
    if (c.type == kFailedCheck) {
        // "The bot's last lines:" and the lines, or "The bot sent no line.";
        // then the line nearest to what was awaited, when one is near.
        std::vector<Block> blocks;
        for (const std::string& line : Lines(c.body)) {
            if (blocks.empty() || line == kNearestLineHeading)
                blocks.push_back({line, {}});
            else
                blocks.back().lines.push_back(line);
        }
        return blocks;
    }
    if (c.type == kUnfinished)
        return {BotSaid(facts.transcript)};
    if (c.type == kBotFailure && facts.botLeftBeforeLogin && !facts.botOutput.empty())
        return {{"The bot's output ends:", Tail(facts.botOutput, kStderrLines)}};
    if (c.type == kServerFailure) {
        std::vector<Block> body = {BotSaid(facts.transcript)};
        if (!facts.serverLastLines.empty())
            body.push_back({"The server's log ends:", facts.serverLastLines});
        return body;
    }
    return {};
}

void AddServerCases(const RunFacts& facts, std::vector<TestCase>& cases) {
    const std::string& file = facts.scenario.file;
    cases = ReadServerReport(facts.report);
    bool failed = false;
    for (const TestCase& c : cases)
        failed = failed || c.failed;
    if (!facts.serverTrouble.empty()) {
        cases.push_back(Failed(file, "the server", kServerFailure, facts.serverTrouble,
                               Joined(facts.serverLastLines)));
    } else if (facts.serverStatus && *facts.serverStatus != 0 && !failed) {
        const std::string ended =
            "the server ended with " + DescribeEnd(*facts.serverStatus) + " without a verdict";
        cases.push_back(
            Failed(file, "the server", kServerFailure, ended, Joined(facts.serverLastLines)));
    }
}

void AddBotCase(const RunFacts& facts, std::vector<TestCase>& cases) {
    const std::string stderrTail = Joined(Tail(facts.botStderr, kStderrLines));
    if (facts.botUnstartable) {
        const std::string why = !facts.botTrouble.empty() || !facts.botEarlyEnd
                                    ? facts.botTrouble
                                    : "the shell ended with " + DescribeEnd(*facts.botEarlyEnd);
        cases.push_back(Failed(facts.scenario.file, "the bot", kBotFailure,
                               "the bot command cannot be started: " + why, stderrTail));
    } else if (facts.botLeftBeforeLogin) {
        cases.push_back(Failed(facts.scenario.file, "the bot", kBotFailure,
                               "the bot ended before it logged in: " +
                                   DescribeShellEnd(facts.botEarlyEnd.value_or(0)),
                               Joined(Tail(facts.botOutput, kStderrLines))));
    } else if (facts.botEarlyEnd && *facts.botEarlyEnd != 0) {
        cases.push_back(Failed(facts.scenario.file, "the bot", kBotFailure,
                               "the bot ended before the scenario did: " +
                                   DescribeShellEnd(*facts.botEarlyEnd),
                               stderrTail));
    }
}

std::vector<std::string> Details(const Outcome& o, const RunFacts& facts) {
    std::vector<std::string> details;
    for (const TestCase& c : o.cases) {
        if (!c.failed)
            continue;
        std::string_view message = c.message;
        if (message.starts_with(c.classname + ": "))
            message.remove_prefix(c.classname.size() + 2);
        details.push_back("  " + Where(facts.scenario, c) + ": " + std::string(message));
        for (const Block& block : Body(c, facts)) {
            details.push_back("    " + block.heading);
            for (const std::string& line : block.lines)
                details.push_back("      " + line);
        }
    }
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
    return WIFEXITED(status) && (WEXITSTATUS(status) == 126 || WEXITSTATUS(status) == 127);
}

Outcome JudgeRun(const RunFacts& facts) {
    Outcome o;
    o.name = facts.name;
    o.seconds = facts.seconds;
    o.botStderr = facts.botStderr;
    for (const ScriptFinding& finding : facts.checkErrors)
        o.cases.push_back(Failed(finding.file,
                                 finding.line > 0 ? FormatN(kMaxLogLine, "line %d: %s",
                                                            finding.line, finding.message.c_str())
                                                  : finding.message,
                                 "check error", finding.message, finding.text()));
    if (facts.checkErrors.empty()) {
        AddServerCases(facts, o.cases);
        AddBotCase(facts, o.cases);
    }
    o.passed = true;
    for (const TestCase& c : o.cases) {
        o.passed = o.passed && !c.failed;
        if (!c.failed || c.type == kFailedCheck)
            ++o.checks;
        o.checksPassed += c.failed ? 0 : 1;
    }
    if (!o.passed)
        o.details = Details(o, facts);
    return o;
}

void SkipFailures(Outcome& o, const std::string& why) {
    if (o.passed)
        return;
    for (TestCase& c : o.cases)
        if (c.failed) {
            c = {c.classname, c.name, c.time, false, true, {}, why, {}};
        }
    o.checks = o.checksPassed;
    o.skipped = why;
    o.details.clear();
}

Outcome SkippedRun(const Scenario& scenario, const std::string& name, const std::string& why) {
    Outcome o;
    o.name = name;
    o.cases.push_back({scenario.file, "the scenario", "0.000", false, true, {}, why, {}});
    o.skipped = why;
    return o;
}

std::string ResultLine(const Outcome& o) {
    if (!o.skipped.empty())
        return FormatN(kMaxLogLine * 2, "SKIP %s (%d/%d checks, %.2f s): %s", o.name.c_str(),
                       o.checksPassed, o.checks, o.seconds, o.skipped.c_str());
    return FormatN(kMaxLogLine * 2, "%s %s (%d/%d checks, %.2f s)", o.passed ? "PASS" : "FAIL",
                   o.name.c_str(), o.checksPassed, o.checks, o.seconds);
}

} // namespace robotenv
