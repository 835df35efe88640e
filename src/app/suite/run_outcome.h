// The verdict on one run of a scenario, from its server's records and what
// the suite saw of its server and its bot: the test cases of the suite's
// report, the line printed as it ends and what the summary says of a failure,
// one list of checks for all three.
#pragma once

#include "app/suite/scenario_list.h"
#include "commands/script/junit_report.h"
#include "commands/script/script_check.h"
#include "session/run_tally.h"

#include <optional>
#include <string>
#include <vector>

namespace robotenv {

// What is known of a run once its processes have ended.
struct RunFacts {
    Scenario scenario;
    // The run's name: the scenario's, and which run when it is repeated.
    std::string name;
    double seconds = 0;
    // The errors the check before the run found; a scenario with one does
    // not run.
    std::vector<ScriptFinding> checkErrors;
    // Why the server did not run the scenario to its end, as the suite saw
    // it (it could not start, did not listen, outlived its deadline); empty
    // when it did.
    std::string serverTrouble;
    // How the server ended, as waitpid() gives it; none when it never ran.
    std::optional<int> serverStatus;
    // The end of its event log.
    std::vector<std::string> serverLastLines;
    // What its records held.
    RunTally records;
    // How the bot ended, when that was before the scenario's end.
    std::optional<int> botEarlyEnd;
    // It ended so before any bot logged in, which ended the scenario.
    bool botLeftBeforeLogin = false;
    // The end of what it wrote on its standard output and error.
    std::string botOutput;
    // The bot's command could not be started at all; `botTrouble` says why
    // when the shell did not even start.
    bool botUnstartable = false;
    std::string botTrouble;
    std::string botStderr;
};

struct Outcome {
    std::string name;
    bool passed = false;
    int checks = 0;
    int checksPassed = 0;
    double seconds = 0;
    std::vector<TestCase> cases;
    std::string botStderr;
    // What went wrong, as the summary shows it; empty when it passed.
    std::vector<std::string> details;
    // Why it counts as neither passed nor failed; empty when it does.
    std::string skipped;
};

Outcome JudgeRun(const RunFacts& facts);

// A run that failed only as it was cut short, for `why`: what it failed is
// skipped instead, and so is the run.
void SkipFailures(Outcome& outcome, const std::string& why);

// A run that never started, for `why`.
Outcome SkippedRun(const Scenario& scenario, const std::string& name, const std::string& why);

// "PASS NAME (P/N checks, S s)", or FAIL; "SKIP NAME (P/N checks, S s): WHY".
std::string ResultLine(const Outcome& outcome);

// How "sh -c" ended, as waitpid() gives it: "status 139, that of a command
// ended by signal 11 (Segmentation fault)".
std::string DescribeShellEnd(int status);

// Whether a shell's exit status says it could not find or run the command.
bool ShellCouldNotRun(int status);

} // namespace robotenv
