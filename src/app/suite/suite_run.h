// Runs the planned runs of a suite, so many at once, each a ScenarioJob, in
// one poll loop over their servers' and bots' output, the ends of the
// children and the signals; until every run is done or the suite stops.
#pragma once

#include "app/suite/artifacts.h"
#include "app/suite/run_outcome.h"
#include "app/suite/scenario_job.h"
#include "app/suite/suite_output.h"

#include <optional>
#include <vector>

namespace robotenv {

struct SuitePlan {
    std::vector<ScenarioRun> runs;
    JobSettings settings;
    int jobs = 1;
    bool stopAtFirstFailure = false;
};

enum class SuiteStop { None, Failure, BotUnstartable, Signal };

struct SuiteResult {
    // The plan's runs that ran, in its order, and those -x left out,
    // skipped; none for the others that did not run.
    std::vector<std::optional<Outcome>> outcomes;
    // The files that are kept of each run.
    std::vector<std::vector<std::string>> kept;
    RunCounts counts;
    int notRun = 0;
    // Processes that had left their process group, ended as the suite did.
    int leftOver = 0;
    SuiteStop stop = SuiteStop::None;
    // The signal that stopped it.
    int signal = 0;
};

// SIGINT and SIGTERM stop the suite: the runs under way are cut short and no
// other starts; so does a bot command that cannot be started. A failure with
// `stopAtFirstFailure` starts no other either, but lets the runs under way
// end, unless one of them fails too: the others are cut short then, and what
// they failed is skipped. Whatever the children left running outside their
// process groups is ended before it returns.
SuiteResult RunSuite(const SuitePlan& plan, Artifacts& artifacts, SuiteOutput& output);

} // namespace robotenv
