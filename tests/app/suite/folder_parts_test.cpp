/*
 * Tests PartsOf. It takes a folder's files and the pairs of a script and a script it starts, and
 * returns the files that some other file reaches, directly or through scripts outside the folder.
 */
#include "app/suite/folder_parts.h"
#include "support/gcc12_restrict.h"

#include <gtest/gtest.h>

namespace robotenv {
namespace {

using Starts = std::set<std::pair<std::string, std::string>>;

TEST(PartsOf, AFileIsAPartWhenAnotherFileReachesIt) {
    struct Case {
        const char* what;
        std::vector<std::string> files;
        Starts starts;
        std::set<std::string> parts;
    };
    // A file reached only by itself, even by way of another script, is not a part, while two files
    // that reach each other both are. Names are compared after "./" and ".." are resolved, and a
    // started script missing from the list adds nothing.
    const Case cases[] = {
        {"none starts another", {"a.txt", "b.txt"}, {}, {}},
        {"a chain: all but its head",
         {"a.txt", "b.txt", "c.txt"},
         {{"a.txt", "b.txt"}, {"b.txt", "c.txt"}},
         {"b.txt", "c.txt"}},
        {"through a script outside the folder",
         {"a.txt", "b.txt"},
         {{"a.txt", "sub/x.txt"}, {"sub/x.txt", "b.txt"}},
         {"b.txt"}},
        {"a file that starts itself", {"self.txt"}, {{"self.txt", "self.txt"}}, {}},
        {"a file started again by the script it starts",
         {"loop.txt"},
         {{"loop.txt", "sub/again.txt"}, {"sub/again.txt", "loop.txt"}},
         {}},
        {"a file that starts itself and is started",
         {"a.txt", "b.txt"},
         {{"a.txt", "b.txt"}, {"b.txt", "b.txt"}},
         {"b.txt"}},
        {"two that start each other",
         {"a.txt", "b.txt"},
         {{"a.txt", "b.txt"}, {"b.txt", "a.txt"}},
         {"a.txt", "b.txt"}},
        {"a ring with a third file reached by only one of them",
         {"a.txt", "b.txt", "c.txt"},
         {{"a.txt", "b.txt"}, {"b.txt", "a.txt"}, {"b.txt", "c.txt"}},
         {"a.txt", "b.txt", "c.txt"}},
        {"names written otherwise", {"a.txt", "b.txt"}, {{"a.txt", "./sub/../b.txt"}}, {"b.txt"}},
        {"a script the folder does not hold", {"a.txt"}, {{"a.txt", "gone.txt"}}, {}},
    };
    // The result is a set, so only which files are parts is compared, not their order.
    for (const Case& c : cases)
        EXPECT_EQ(PartsOf(c.files, c.starts), c.parts) << c.what;
}

// Every file learns of two files that reach it at most: the third and later
// of a long chain still know that one other than themselves does.
TEST(PartsOf, AFileFarDownAChainOfManyIsAPart) {
    std::vector<std::string> files;
    Starts starts;
    // Fifty files, each started by the one before it.
    for (int i = 0; i < 50; ++i)
        files.push_back("f" + std::to_string(i) + ".txt");
    for (int i = 0; i + 1 < 50; ++i)
        starts.insert({files[i], files[i + 1]});
    // Closing the ring lets f49 reach f0, so all fifty are parts, those far down the chain
    // included.
    starts.insert({files[49], files[0]});
    const std::set<std::string> parts = PartsOf(files, starts);
    EXPECT_EQ(parts, std::set<std::string>(files.begin(), files.end()));
}

} // namespace
} // namespace robotenv
