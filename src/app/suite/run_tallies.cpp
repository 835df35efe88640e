/*
 * Turns the ended runs into the suite's closing lines: the slowest runs, ordered by time, and the
 * scenarios whose repeated runs both passed and failed, tallied by scenario path in the order
 * first seen.
 */
#include "app/suite/run_tallies.h"

#include "core/format.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

namespace robotenv {

std::vector<std::string> SlowestRuns(const std::vector<RunEnd>& runs, int count) {
    if (count < 0 || runs.empty())
        return {};
    std::vector<const RunEnd*> slowest;
    for (const RunEnd& run : runs)
        slowest.push_back(&run);
    // Equal times keep the order the runs ended in.
    std::stable_sort(slowest.begin(), slowest.end(),
                     [](const RunEnd* a, const RunEnd* b) { return a->seconds > b->seconds; });
    // A count of 0 keeps every run; with 5 runs and a count of 3, the three slowest stay.
    if (count > 0 && slowest.size() > static_cast<std::size_t>(count))
        slowest.resize(static_cast<std::size_t>(count));
    // A single kept run reads "Slowest run:", never "Slowest 1 runs:".
    std::vector<std::string> lines = {slowest.size() == 1
                                          ? "Slowest run:"
                                          : "Slowest " + std::to_string(slowest.size()) + " runs:"};
    for (const RunEnd* run : slowest)
        lines.push_back(FormatN(32, "  %.2f s  ", run->seconds) + run->name);
    return lines;
}

std::vector<std::string> FlakyScenarios(const std::vector<RunEnd>& runs) {
    struct Tally {
        const std::string* scenario;
        int passed = 0;
        int ran = 0;
    };
    std::vector<Tally> tallies;
    // Keys view the runs' own strings; each maps to an index into `tallies`, which keeps
    // first-seen order.
    std::unordered_map<std::string_view, std::size_t> tallyOf;
    for (const RunEnd& run : runs) {
        const auto [at, added] = tallyOf.try_emplace(run.scenario, tallies.size());
        if (added)
            tallies.push_back({&run.scenario});
        Tally& t = tallies[at->second];
        t.passed += run.passed ? 1 : 0;
        ++t.ran;
    }
    std::vector<std::string> lines;
    // Only mixed results count: 2 of 3 is flaky, 0 or 3 of 3 is not.
    for (const Tally& t : tallies)
        if (t.passed > 0 && t.passed < t.ran)
            lines.push_back("flaky: " + *t.scenario + " passed " + std::to_string(t.passed) +
                            " of " + std::to_string(t.ran));
    return lines;
}

} // namespace robotenv
