// What a suite prints as it runs: a line per run as it ends, a progress line
// below them on a terminal (none when standard output is not one), and at
// the end every failure and a count.
#pragma once

#include "app/suite/run_outcome.h"

#include <cstdio>
#include <string>
#include <vector>

namespace robotenv {

struct RunCounts {
    int total = 0;
    int running = 0;
    int passed = 0;
    int failed = 0;
    int skipped = 0;
};

class SuiteOutput {
  public:
    SuiteOutput(std::FILE* out, bool terminal) : out_(out), terminal_(terminal) {}

    // The progress line anew, after `seconds`; only on a terminal.
    void progress(const RunCounts& counts, double seconds);
    void ended(const Outcome& outcome);
    // A failed run and its files that are kept (none when empty).
    void failure(const Outcome& outcome, const std::vector<std::string>& files);
    // A line of its own, such as why the suite stopped.
    void note(const std::string& line);
    void total(const RunCounts& counts, double seconds);

  private:
    void clearProgress();

    std::FILE* out_;
    bool terminal_;
    bool progressShown_ = false;
};

} // namespace robotenv
