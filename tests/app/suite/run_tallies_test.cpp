/*
 * Checks two summaries drawn from a list of ended runs: the slowest runs, longest first and cut to
 * a count, and the scenarios that both passed and failed across their repeats, each with how often
 * it passed.
 */
#include "app/suite/run_tallies.h"

#include <gtest/gtest.h>

namespace robotenv {
namespace {

using Lines = std::vector<std::string>;

TEST(SlowestRuns, NamesTheSlowestFirstAsManyAsAskedFor) {
    const std::vector<RunEnd> runs = {
        {"a.txt", "a.txt", true, 0.5},
        {"b.txt", "b.txt", false, 2.25},
        {"c.txt", "c.txt", true, 0.5},
        {"d.txt", "d.txt", true, 1},
    };
    struct Case {
        int count;
        Lines lines;
    };
    // A count below zero yields no lines, while 0 or any count past the four runs lists all four.
    // A count of one takes a singular heading, and the two 0.50 s runs keep their input order, a
    // before c.
    const Case cases[] = {
        {-1, {}},
        {1, {"Slowest run:", "  2.25 s  b.txt"}},
        {3, {"Slowest 3 runs:", "  2.25 s  b.txt", "  1.00 s  d.txt", "  0.50 s  a.txt"}},
        {0,
         {"Slowest 4 runs:", "  2.25 s  b.txt", "  1.00 s  d.txt", "  0.50 s  a.txt",
          "  0.50 s  c.txt"}},
        {9,
         {"Slowest 4 runs:", "  2.25 s  b.txt", "  1.00 s  d.txt", "  0.50 s  a.txt",
          "  0.50 s  c.txt"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SlowestRuns(runs, c.count), c.lines) << c.count;
    EXPECT_EQ(SlowestRuns({}, 5), Lines{});
}

TEST(FlakyScenarios, AreThoseThatBothPassedAndFailed) {
    const std::vector<RunEnd> runs = {
        {"s/roll.txt", "s/roll.txt (run 1 of 3)", true, 0},
        {"s/ok.txt", "s/ok.txt (run 1 of 3)", true, 0},
        {"s/bad.txt", "s/bad.txt (run 1 of 3)", false, 0},
        {"s/roll.txt", "s/roll.txt (run 2 of 3)", false, 0},
        {"s/ok.txt", "s/ok.txt (run 2 of 3)", true, 0},
        {"s/bad.txt", "s/bad.txt (run 2 of 3)", false, 0},
        {"s/coin.txt", "s/coin.txt (run 1 of 3)", false, 0},
        {"s/coin.txt", "s/coin.txt (run 2 of 3)", true, 0},
        {"s/roll.txt", "s/roll.txt (run 3 of 3)", true, 0},
    };
    // ok.txt always passed and bad.txt never did, so neither is flaky; roll.txt comes before
    // coin.txt, as in the runs' order rather than by name.
    EXPECT_EQ(FlakyScenarios(runs),
              (Lines{"flaky: s/roll.txt passed 2 of 3", "flaky: s/coin.txt passed 1 of 2"}));
}

} // namespace
} // namespace robotenv
