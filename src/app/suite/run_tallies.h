// What a suite's end says of its runs taken together: the slowest of them,
// and the scenarios that both passed and failed when repeated.
#pragma once

#include <string>
#include <vector>

namespace robotenv {

// One run that ended, as the tallies take it.
struct RunEnd {
    // The scenario's path, the same in each of its runs.
    std::string scenario;
    // The run's name: the scenario's, and which run when it is repeated.
    std::string name;
    bool passed = false;
    double seconds = 0;
};

// "Slowest 3 runs:" and a line for each, slowest first ("  2.31 s  NAME");
// all for a count of 0, none for a negative one or no run.
std::vector<std::string> SlowestRuns(const std::vector<RunEnd>& runs, int count);

// "flaky: NAME passed P of N" for each scenario that both passed and failed,
// in the order they first come.
std::vector<std::string> FlakyScenarios(const std::vector<RunEnd>& runs);

} // namespace robotenv
