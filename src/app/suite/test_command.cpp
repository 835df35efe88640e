#include "app/suite/test_command.h"

#include "app/suite/artifacts.h"
#include "app/suite/scenario_list.h"
#include "app/suite/suite_options.h"
#include "app/suite/suite_output.h"
#include "app/suite/suite_report.h"
#include "app/suite/suite_run.h"
#include "platform/child_processes.h"
#include "platform/files.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace robotenv {

namespace {

constexpr int kFailed = 1;
constexpr int kUsage = 2;

int UsageError(const std::string& error) {
    std::fprintf(stderr, "robotenv test: %s\nTry 'robotenv test --help' for more information.\n",
                 error.c_str());
    return kUsage;
}

int Refused(const std::string& error) {
    std::fprintf(stderr, "robotenv test: %s\n", error.c_str());
    return kUsage;
}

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

bool WriteReport(const std::string& path, const std::vector<ScenarioRun>& runs,
                 const SuiteResult& result, std::string& error) {
    std::vector<SuiteEntry> entries;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const std::optional<Outcome>& outcome = result.outcomes[i];
        if (outcome)
            entries.push_back({outcome->name, outcome->seconds, outcome->cases, outcome->botStderr});
    }
    return WriteWholeFile(path, SuiteReport(entries), error);
}

// Why the suite stopped, and what it left out.
std::string Stopped(const std::string& why, int notRun) {
    if (notRun == 0)
        return why;
    return why + ": " + std::to_string(notRun) + (notRun == 1 ? " run" : " runs") +
           " of scenarios not started";
}

} // namespace

int RunTestCommand(const std::vector<std::string>& args,
                   std::function<int(const std::vector<std::string>&)> serve) {
    // A reader of the summary that has gone makes a write fail, not the
    // suite end before it has ended its servers and bots.
    std::signal(SIGPIPE, SIG_IGN);
    const ParsedSuite parsed = ParseSuiteOptions(args);
    if (parsed.action == SuiteAction::Help) {
        std::fputs(SuiteUsage("robotenv").c_str(), stdout);
        return 0;
    }
    if (parsed.action == SuiteAction::Invalid)
        return UsageError(parsed.error);
    const SuiteOptions& options = parsed.options;

    std::vector<Scenario> found;
    std::string error;
    if (!FindScenarios(options.scenarios, found, error))
        return Refused(error);
    const std::vector<Scenario> chosen =
        SelectScenarios(found, options.only, options.shard, options.shards);
    if (chosen.empty() && !options.only.empty())
        return Refused("no scenario's name holds '" + options.only + "'");
    if (!options.junit.empty() && !CanWriteWholeFile(options.junit, error))
        return Refused("cannot open JUnit report file '" + options.junit + "': " + error);
    Artifacts artifacts;
    if (!artifacts.open(options.artifacts, error))
        return Refused(error);

    SuitePlan plan;
    plan.runs = Plan(chosen, options.repeat);
    plan.settings = {std::move(serve), options.bot, options.port, options.deadlineSeconds,
                     options.serverOptions, {}};
    plan.jobs = options.port != 0 ? 1 : options.jobs > 0 ? options.jobs : ProcessorCount();
    plan.stopAtFirstFailure = options.stopAtFirstFailure;

    SuiteOutput output(stdout, ::isatty(STDOUT_FILENO) == 1);
    if (chosen.empty())
        output.note("No scenario in part " + std::to_string(options.shard) + " of " +
                    std::to_string(options.shards) + " of the suite");
    const auto began = std::chrono::steady_clock::now();
    const SuiteResult result = RunSuite(plan, artifacts, output);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();

    for (std::size_t i = 0; i < plan.runs.size(); ++i)
        if (result.outcomes[i] && !result.outcomes[i]->passed)
            output.failure(*result.outcomes[i], result.kept[i]);
    output.note("");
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
    output.total(result.counts, seconds);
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

} // namespace robotenv
