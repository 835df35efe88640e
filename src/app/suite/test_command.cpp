/*
 * Carries out the test command from start to end. It parses the options, finds and selects the
 * scenarios, and may only list them. It checks the report file and the artifacts folder, then
 * plans the runs, repeating each scenario, and runs the suite. It then prints the failures, the
 * notes, the totals, the slowest and flaky runs, updates the last-failed cache and writes the
 * JUnit report. Any refusal before the suite runs prints why, writes an error report when a report
 * path was given, and returns 2. The exit status otherwise comes from the failures, the stop
 * reason and the report write.
 */
#include "app/suite/test_command.h"

#include "app/suite/artifacts.h"
#include "app/suite/last_failed.h"
#include "app/suite/run_tallies.h"
#include "app/suite/scenario_list.h"
#include "app/suite/suite_options.h"
#include "app/suite/suite_output.h"
#include "app/suite/suite_run.h"
#include "commands/script/junit_report.h"
#include "platform/child_processes.h"
#include "platform/files.h"
#include "platform/kept_run.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace robotenv {

namespace {

// Exit statuses: 1 for failed runs, a signal or an unwritable report; 2 for a suite that cannot
// run.
constexpr int kFailed = 1;
constexpr int kUsage = 2;

// The report of a suite that could not run at all: one test case in error,
// whose message says why.
std::string SuiteErrorReport(const std::string& message) {
    TestCase c;
    c.classname = "robotenv test";
    c.name = "the suite";
    c.error = true;
    c.type = "suite not run";
    c.message = message;
    c.body = message;
    // One suite named after the command, with zero seconds, this single case and no standard
    // error.
    return JUnitXml({{"robotenv test", 0, {c}, {}}});
}

// A suite that cannot run says why, and so does its report when one is
// asked for: a report that is missing says nothing.
int Refused(const std::string& error, const std::string& report, bool usage = false) {
    std::fprintf(stderr, "robotenv test: %s\n%s", error.c_str(),
                 usage ? "Try 'robotenv test --help' for more information.\n" : "");
    std::string why;
    // A report that cannot be written is only mentioned; the status is still the usage status.
    if (!report.empty() && !WriteWholeFile(report, SuiteErrorReport(error), why))
        std::fprintf(stderr, "robotenv test: cannot write JUnit report file '%s': %s\n",
                     report.c_str(), why.c_str());
    return kUsage;
}

// Runs that never ran, and runs with any skipped case (such as those -x left out or cut short),
// are left out. So they count for none of the durations, flaky scenarios or the last-failed cache.
std::vector<RunEnd> Ended(const std::vector<ScenarioRun>& runs, const SuiteResult& result) {
    std::vector<RunEnd> ended;
    for (std::size_t i = 0; i < runs.size(); ++i)
        if (const std::optional<Outcome>& outcome = result.outcomes[i];
            outcome && outcome->skipped.empty())
            ended.push_back(
                {runs[i].scenario.name, outcome->name, outcome->passed, outcome->seconds});
    return ended;
}

// The scenarios that failed, for the next run's --lf and --ff; a cache
// that cannot be written changes nothing of this run.
void KeepFailed(const std::set<std::string>& before, const std::vector<RunEnd>& ended) {
    std::string error;
    if (!WriteLastFailed(kCacheFolder, FailedAfter(before, ended), error))
        std::fprintf(stderr, "robotenv test: cannot keep the failed scenarios for --lf: %s\n",
                     error.c_str());
}

// Each scenario's rounds stand together. Scenario "a" with repeat 2 gives "a (run 1 of 2)" and "a
// (run 2 of 2)", while repeat 1 keeps the plain name. A repeat below 1 plans nothing.
std::vector<ScenarioRun> Plan(const std::vector<Scenario>& scenarios, int repeat) {
    std::vector<ScenarioRun> runs;
    for (const Scenario& scenario : scenarios)
        for (int round = 1; round <= repeat; ++round)
            runs.push_back({scenario,
                            repeat > 1 ? scenario.name + " (run " + std::to_string(round) +
                                             " of " + std::to_string(repeat) + ")"
                                       : scenario.name,
                            round, repeat});
    return runs;
}

// Every run with an outcome gets a testsuite, including those skipped under -x; runs that never
// started have none.
bool WriteReport(const std::string& path, const std::vector<ScenarioRun>& runs,
                 const SuiteResult& result, std::string& error) {
    std::vector<TestSuite> entries;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const std::optional<Outcome>& outcome = result.outcomes[i];
        if (outcome)
            entries.push_back({outcome->name, outcome->seconds, outcome->cases, outcome->botStderr});
    }
    return WriteWholeFile(path, JUnitXml(entries), error);
}

// Why the suite stopped, and what it left out.
std::string Stopped(const std::string& why, int notRun) {
    // With 3 runs left out, "Stopped at the first failure (-x)" becomes "Stopped at the first
    // failure (-x): 3 runs of scenarios not started".
    if (notRun == 0)
        return why;
    return why + ": " + std::to_string(notRun) + (notRun == 1 ? " run" : " runs") +
           " of scenarios not started";
}

int RunTests(const std::vector<std::string>& args,
             std::function<int(const std::vector<std::string>&)> serve) {
    // A reader of the summary that has gone makes a write fail, not the
    // suite end before it has ended its servers and bots.
    std::signal(SIGPIPE, SIG_IGN);
    const ParsedSuite parsed = ParseSuiteOptions(args);
    if (parsed.action == SuiteAction::Help) {
        std::fputs(SuiteUsage("robotenv").c_str(), stdout);
        return 0;
    }
    const SuiteOptions& options = parsed.options;
    // Only invalid options add the --help hint to the refusal.
    if (parsed.action == SuiteAction::Invalid)
        return Refused(parsed.error, options.junit, true);

    std::vector<Scenario> found;
    std::string error;
    if (!FindScenarios(options.scenarios, found, error))
        return Refused(error, options.junit);
    // A -k that matches nothing is a mistake; a part of the suite that
    // happens to be empty is not.
    if (!options.only.text().empty() && SelectScenarios(found, options.only, 1, 1).empty())
        return Refused("no scenario's path matches -k '" + options.only.text() + "'",
                       options.junit);
    // The cache is read before the run, both to choose --lf/--ff scenarios and to compare with
    // this run's failures afterwards.
    const std::set<std::string> failedBefore = ReadLastFailed(kCacheFolder);
    const std::vector<Scenario> chosen = TakeLastFailed(
        SelectScenarios(found, options.only, options.shard, options.shards), failedBefore,
        options.lastFailed);
    if (options.list) {
        for (const Scenario& scenario : chosen)
            std::printf("%s\n", scenario.name.c_str());
        return 0;
    }
    // The report file is checked before any run, so a bad path refuses at once. The refusal is
    // given no report path, since that file cannot be written.
    if (!options.junit.empty() && !CanWriteWholeFile(options.junit, error))
        return Refused("cannot open JUnit report file '" + options.junit + "': " + error, {});
    Artifacts artifacts;
    if (!artifacts.open(options.artifacts, error))
        return Refused(error, options.junit);

    SuitePlan plan;
    plan.runs = Plan(chosen, options.repeat);
    plan.settings = {std::move(serve), options.bot, options.port, options.deadlineSeconds,
                     options.serverOptions, {}};
    // A fixed port allows one run at a time, since every run would use it. Otherwise -j decides,
    // or the processor count when it is 0 or less.
    plan.jobs = options.port != 0 ? 1 : options.jobs > 0 ? options.jobs : ProcessorCount();
    plan.stopAtFirstFailure = options.stopAtFirstFailure;

    SuiteOutput output(stdout, ::isatty(STDOUT_FILENO) == 1);
    if (chosen.empty())
        output.note("No scenario in part " + std::to_string(options.shard) + " of " +
                    std::to_string(options.shards) + " of the suite");
    // This time covers all of RunSuite, including the ending of leftover processes.
    const auto began = std::chrono::steady_clock::now();
    const SuiteResult result = RunSuite(plan, artifacts, output);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();

    // Failures are printed in plan order; skipped runs are not printed as failures.
    for (std::size_t i = 0; i < plan.runs.size(); ++i)
        if (result.outcomes[i] && !result.outcomes[i]->passed && result.outcomes[i]->skipped.empty())
            output.failure(*result.outcomes[i], result.kept[i]);
    output.note("");
    // With no artifacts folder given, only failed scenarios' files are kept; with one given, every
    // scenario's files are there.
    if (const std::string folder = artifacts.kept(); !folder.empty())
        output.note((options.artifacts.empty() ? "The failed scenarios' files are kept in "
                                               : "The scenarios' files are in ") +
                    folder);
    switch (result.stop) {
    case SuiteStop::None:
        break;
    case SuiteStop::Failure:
        output.note(Stopped("Stopped at the first failure (-x)", result.notRun));
        break;
    case SuiteStop::BotUnstartable:
        output.note(Stopped("The bot command cannot be started", result.notRun));
        break;
    case SuiteStop::Signal:
        output.note(Stopped(std::string("Interrupted by ") +
                                (result.signal == SIGINT ? "SIGINT" : "SIGTERM"),
                            result.notRun));
        break;
    }
    if (result.leftOver > 0)
        output.note("Ended " + std::to_string(result.leftOver) +
                    (result.leftOver == 1 ? " process that had left its process group"
                                          : " processes that had left their process groups"));
    output.total(result.counts, seconds);
    const std::vector<RunEnd> ended = Ended(plan.runs, result);
    for (const std::string& line : SlowestRuns(ended, options.durations))
        output.note(line);
    for (const std::string& line : FlakyScenarios(ended))
        output.note(line);
    KeepFailed(failedBefore, ended);
    // 1 for failed runs or a signal. An unstartable bot overrides this with 2. An unwritable
    // report raises the status to at least 1 without lowering a 2.
    int status = result.counts.failed > 0 || result.stop == SuiteStop::Signal ? kFailed : 0;
    if (result.stop == SuiteStop::BotUnstartable)
        status = kUsage;
    if (!options.junit.empty() && !WriteReport(options.junit, plan.runs, result, error)) {
        std::fprintf(stderr, "robotenv test: cannot write JUnit report file '%s': %s\n",
                     options.junit.c_str(), error.c_str());
        status = std::max(status, kFailed);
    }
    return status;
}

} // namespace

int RunTestCommand(const std::vector<std::string>& args,
                   std::function<int(const std::vector<std::string>&)> serve) {
    return RunKept([&] { return RunTests(args, std::move(serve)); });
}

} // namespace robotenv
