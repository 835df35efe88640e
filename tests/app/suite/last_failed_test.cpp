/*
 * Tests the set of failed scenarios kept between suite runs. FailedAfter updates the last set with
 * the runs just ended, and TakeLastFailed picks or reorders scenarios by it. ReadLastFailed and
 * WriteLastFailed keep the set in a cache folder with its own .gitignore.
 */
#include "app/suite/last_failed.h"

#include "commands/script/script_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace robotenv {
namespace {

using Names = std::vector<std::string>;

// Reduces scenarios to their names so orders compare directly.
Names NamesOf(const std::vector<Scenario>& scenarios) {
    Names names;
    for (const Scenario& s : scenarios)
        names.push_back(s.name);
    return names;
}

TEST(LastFailed, IsWhatFailedInTheRunsThatEndedAndAsItWasElsewhere) {
    const std::vector<RunEnd> runs = {
        {"s/fixed.txt", "s/fixed.txt", true, 0},
        {"s/new.txt", "s/new.txt", false, 0},
        // A scenario repeated has failed when one of its runs did.
        {"s/roll.txt", "s/roll.txt (run 1 of 2)", false, 0},
        {"s/roll.txt", "s/roll.txt (run 2 of 2)", true, 0},
    };
    // From the old set, s/fixed.txt passed and leaves, and s/roll.txt stays since run 1 failed
    // though run 2 passed. s/not_run.txt did not run and stays as it was, while s/new.txt failed
    // and joins.
    EXPECT_EQ(FailedAfter({"s/fixed.txt", "s/roll.txt", "s/not_run.txt"}, runs),
              (std::set<std::string>{"s/new.txt", "s/roll.txt", "s/not_run.txt"}));
}

TEST(LastFailed, TakesThoseThatFailedAloneOrFirst) {
    std::vector<Scenario> chosen;
    for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt"})
        chosen.push_back({name, ".", name});
    struct Case {
        LastFailed how;
        std::set<std::string> failed;
        Names names;
    };
    // Ignored keeps the chosen order. Only keeps just the failed names that were chosen, in chosen
    // order. First puts those in front and the rest after.
    const Case cases[] = {
        {LastFailed::Ignored, {"c.txt"}, {"a.txt", "b.txt", "c.txt", "d.txt"}},
        {LastFailed::Only, {"d.txt", "b.txt", "gone.txt"}, {"b.txt", "d.txt"}},
        // None of those that failed is chosen: all run, as when none failed.
        {LastFailed::Only, {"gone.txt"}, {"a.txt", "b.txt", "c.txt", "d.txt"}},
        {LastFailed::Only, {}, {"a.txt", "b.txt", "c.txt", "d.txt"}},
        {LastFailed::First, {"d.txt", "b.txt"}, {"b.txt", "d.txt", "a.txt", "c.txt"}},
        {LastFailed::First, {}, {"a.txt", "b.txt", "c.txt", "d.txt"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NamesOf(TakeLastFailed(chosen, c.failed, c.how)), c.names)
            << static_cast<int>(c.how) << " " << c.failed.size();
}

TEST(LastFailed, IsKeptInAFolderOfItsOwnThatGitLeavesAlone) {
    test::ScriptDir dir;
    const std::string folder = dir / "work/.robotenv-cache";
    // A folder that does not exist yet reads as an empty set.
    EXPECT_EQ(ReadLastFailed(folder), std::set<std::string>{});
    std::string error;
    ASSERT_TRUE(WriteLastFailed(folder, {"b c.txt", "a/#x.txt", "odd\nname.txt"}, error)) << error;
    // A name with a line end in it cannot be kept as a line.
    EXPECT_EQ(ReadLastFailed(folder), (std::set<std::string>{"a/#x.txt", "b c.txt"}));
    std::stringstream ignored;
    ignored << std::ifstream(folder + "/.gitignore").rdbuf();
    // The .gitignore holds "*" on a line of its own, which makes git leave every file in the
    // folder alone.
    EXPECT_NE(ignored.str().find("\n*\n"), std::string::npos) << ignored.str();
    // Writing an empty set leaves an empty set to read.
    ASSERT_TRUE(WriteLastFailed(folder, {}, error)) << error;
    EXPECT_EQ(ReadLastFailed(folder), std::set<std::string>{});

    dir.write("file", "");
    // A folder path through a regular file cannot be made, and the error says so.
    EXPECT_FALSE(WriteLastFailed(dir / "file/cache", {"a.txt"}, error));
    EXPECT_NE(error.find("cannot make folder"), std::string::npos) << error;
}

} // namespace
} // namespace robotenv
