/*
 * Tests where a suite keeps each run's log, transcript and bot files. FileStem turns a scenario
 * path and run number into one name, and filesFor hands out a run's file names. judged drops or
 * keeps those files by the run's result, and kept reports the folder still holding any.
 */
#include "app/suite/artifacts.h"

#include "commands/script/script_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace robotenv {
namespace {

namespace fs = std::filesystem;

TEST(FileStem, IsTheScenariosPathInOneName) {
    // Path separators become '-', a ".txt" ending is dropped while ".scn" stays, and "-run2" is
    // added only when there is more than one run.
    EXPECT_EQ(FileStem("examples/suite/ping.txt", 1, 1), "examples-suite-ping");
    EXPECT_EQ(FileStem("/abs/x.txt", 1, 1), "abs-x");
    EXPECT_EQ(FileStem("../up/x.scn", 2, 3), "..-up-x.scn-run2");
}

// Creates all three files of a run so judged has something to delete or keep.
void Touch(const RunFiles& files) {
    for (const std::string* file : {&files.log, &files.transcript, &files.bot})
        std::ofstream(*file) << "x";
}

TEST(Artifacts, WithoutAFolderKeepOnlyTheFailedRunsAndNoEmptyFolder) {
    Artifacts artifacts;
    std::string error;
    ASSERT_TRUE(artifacts.open("", error)) << error;
    const RunFiles passed = artifacts.filesFor("s/a.txt", 1, 1);
    // "s/a.txt" and "s-a.txt" give the same stem, so the second run's files get "-2" to keep them
    // apart.
    const RunFiles failed = artifacts.filesFor("s-a.txt", 1, 1);
    EXPECT_EQ(fs::path(passed.log).filename(), "s-a.log.txt");
    EXPECT_EQ(fs::path(failed.log).filename(), "s-a-2.log.txt") << "each run's own";
    Touch(passed);
    Touch(failed);
    artifacts.judged(passed, true);
    artifacts.judged(failed, false);
    const std::string folder = artifacts.kept();
    EXPECT_EQ(fs::path(failed.log).parent_path(), folder);
    EXPECT_FALSE(fs::exists(passed.log));
    EXPECT_TRUE(fs::exists(failed.log));
    EXPECT_TRUE(fs::exists(failed.bot));
    fs::remove(failed.log);
    fs::remove(failed.transcript);
    fs::remove(failed.bot);
    // Once the kept files are gone, kept() returns empty and the folder no longer exists.
    EXPECT_EQ(artifacts.kept(), "");
    EXPECT_FALSE(fs::exists(folder));
}

TEST(Artifacts, InAFolderKeepEveryRun) {
    test::ScriptDir dir;
    Artifacts artifacts;
    std::string error;
    // A folder that does not exist yet is made, nested parts included.
    ASSERT_TRUE(artifacts.open(dir / "made/here", error)) << error;
    const RunFiles files = artifacts.filesFor("a.txt", 1, 1);
    Touch(files);
    artifacts.judged(files, true);
    EXPECT_TRUE(fs::exists(files.log));
    EXPECT_EQ(artifacts.kept(), dir / "made/here");
}

} // namespace
} // namespace robotenv
