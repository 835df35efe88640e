// The check of script files as a server started in another directory would
// run them: names taken there, findings as records, the scripts reached.
#include "commands/script/script_check.h"
#include "commands/script/script_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace robotenv {
namespace {

// main.txt reaches part.txt through /r and sub/next.txt through /ex, each name resolved in the
// given directory.
TEST(ReviewScriptFiles, TakesTheNamesInTheServersDirectoryAndNotesTheScriptsReached) {
    test::ScriptDir dir;
    std::filesystem::create_directory(dir.path / "sub");
    dir.write("main.txt", "/r 0 part.txt\n/await 100 x\n/ex 1 sub/next.txt\n");
    dir.write("part.txt", "/i hi\n/r 0 gone.txt\n");
    dir.write("sub/next.txt", "/zzz x\n/awaitline 0 x\n/quit\n");
    const ScriptReview review = ReviewScriptFiles({"main.txt"}, dir.path.string());
    std::vector<std::string> texts;
    for (const ScriptFinding& finding : review.findings)
        texts.push_back(finding.text());
    // An unknown command and an unopenable script are errors, and a 0 ms check is only a warning.
    EXPECT_EQ(texts, (std::vector<std::string>{
                         "sub/next.txt:1: unknown command \"/zzz\"",
                         "sub/next.txt:2: warning: a check of 0 ms looks only at what the bot "
                         "said before it",
                         "part.txt:2: Unable to open script gone.txt: No such file or directory"}));
    ASSERT_EQ(review.findings.size(), 3u);
    EXPECT_FALSE(review.findings[0].warning);
    EXPECT_TRUE(review.findings[1].warning);
    // gone.txt is counted as reached even though it cannot be opened; the starting name main.txt
    // is not in the set.
    EXPECT_EQ(review.reached, (std::set<std::string>{"part.txt", "sub/next.txt", "gone.txt"}));
}

TEST(ReviewScriptFiles, AFileThatCannotBeReadIsAFindingOfTheFileAsAWhole) {
    test::ScriptDir dir;
    const ScriptReview review = ReviewScriptFiles({"none.txt"}, dir.path.string());
    ASSERT_EQ(review.findings.size(), 1u);
    EXPECT_EQ(review.findings[0].line, 0);
    EXPECT_EQ(review.findings[0].text(),
              "none.txt: Unable to open script none.txt: No such file or directory");
}

// Only where the kept backslash changes what the pattern matches.
TEST(ReviewScriptFiles, WarnsWhereAPatternsMeaningDependsOnTheBackslashItKeeps) {
    test::ScriptDir dir;
    dir.write("s.txt", "/awaitre 100 ^rolled \\d+ \\(\\d\\)\n/awaitre 100 a\\/b\\#\\$\n"
                       "/await 100 \\d\n/quit\n");
    std::vector<std::string> texts;
    for (const ScriptFinding& finding : ReviewScriptFiles({"s.txt"}, dir.path.string()).findings)
        texts.push_back(finding.text());
    EXPECT_EQ(texts, (std::vector<std::string>{
                         "s.txt:1: warning: \"\\d\", \"\\(\", \"\\)\" reach the pattern as "
                         "written, backslash and all: in a pattern only \\\\ and \\$ are the "
                         "script's escapes"}));
}

} // namespace
} // namespace robotenv
