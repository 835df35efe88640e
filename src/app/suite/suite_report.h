// One JUnit XML report for a whole suite: a test suite per scenario run.
#pragma once

#include "app/suite/server_report.h"

#include <string>
#include <string_view>
#include <vector>

namespace robotenv {

struct SuiteEntry {
    // The test suite's name: the scenario's, and its run's when repeated.
    std::string name;
    double seconds = 0;
    std::vector<TestCase> cases;
    // The bot's standard error; none when empty.
    std::string systemErr;
};

std::string SuiteReport(const std::vector<SuiteEntry>& entries);

// The report of a suite that could not run at all: one test case in error,
// whose message says why.
std::string SuiteErrorReport(std::string_view message);

} // namespace robotenv
