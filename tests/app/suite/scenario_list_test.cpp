/*
 * Checks how scenarios are found from the command line and then narrowed. FindScenarios turns
 * named files and folders into scenarios, dropping any .txt file another one in the folder reaches
 * and failing on paths that hold none. SelectScenarios then keeps those a name filter matches and
 * splits them into shards.
 */
#include "app/suite/scenario_list.h"

#include "commands/script/script_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace robotenv {
namespace {

// Gives each scenario's name, in order, so a whole result can be compared at once.
std::vector<std::string> Names(const std::vector<Scenario>& scenarios) {
    std::vector<std::string> names;
    for (const Scenario& s : scenarios)
        names.push_back(s.name);
    return names;
}

// A folder's scenarios are the .txt files in it that no other one reaches;
// its parts, its other files and its subfolders are not.
TEST(FindScenarios, AFolderStandsForItsFilesButTheirParts) {
    test::ScriptDir dir;
    std::filesystem::create_directories(dir.path / "suite" / "acts");
    // b.txt reaches part.txt by /r and chained.txt by /ex, and a.txt reaches acts/act1.txt, so
    // none of those three is a scenario. chained.txt reaching itself does not save it, while
    // self.txt, reached only by itself, stays one.
    dir.write("suite/b.txt", "/r 0 part.txt\n/ex 1 ./chained.txt\n");
    dir.write("suite/a.txt", "/r 0 acts/act1.txt\n/await 10 x\n/quit\n");
    dir.write("suite/part.txt", "/i part\n");
    dir.write("suite/chained.txt", "/r 0 chained.txt\n");
    dir.write("suite/self.txt", "/r 0 self.txt\n");
    dir.write("suite/notes.md", "/quit\n");
    dir.write("suite/acts/act1.txt", "/i act\n");
    std::vector<Scenario> found;
    std::string error;
    const std::string folder = dir.path.string() + "/suite/";
    ASSERT_TRUE(FindScenarios({folder}, found, error)) << error;
    // Names keep the folder as it was given, trailing slash included, and come sorted; directory
    // drops that slash, and file is the name inside it.
    EXPECT_EQ(Names(found), (std::vector<std::string>{folder + "a.txt", folder + "b.txt",
                                                      folder + "self.txt"}));
    EXPECT_EQ(found[0].directory, dir.path.string() + "/suite");
    EXPECT_EQ(found[0].file, "a.txt");
}

TEST(FindScenarios, AFileNamedIsAScenarioOnceHoweverOftenItIsNamed) {
    test::ScriptDir dir;
    dir.write("part.txt", "/i part\n");
    dir.write("main.txt", "/r 0 part.txt\n");
    std::vector<Scenario> found;
    std::string error;
    const std::string part = dir / "part.txt";
    // part.txt is named outright, so main.txt reaching it does not drop it, and its second naming
    // adds nothing; it stays first, where it was first named.
    ASSERT_TRUE(FindScenarios({part, dir.path.string(), part}, found, error)) << error;
    EXPECT_EQ(Names(found), (std::vector<std::string>{part, dir / "main.txt"}));
}

TEST(FindScenarios, FailsOnWhatIsNoScenario) {
    test::ScriptDir dir;
    std::filesystem::create_directory(dir.path / "empty");
    // One byte past 1 MiB, so the size check refuses it.
    dir.write("big.txt", std::string(1024 * 1024 + 1, '#'));
    struct Case {
        std::vector<std::string> args;
        std::string error;
    };
    const Case cases[] = {
        {{dir / "none.txt"}, "no scenario file or folder " + dir / "none.txt"},
        {{dir / "empty"}, "no scenario found in " + dir / "empty"},
        {{dir / "big.txt"},
         dir / "big.txt" + ": Unable to open script big.txt: file is larger than 1 MiB"},
    };
    for (const Case& c : cases) {
        std::vector<Scenario> found;
        std::string error;
        EXPECT_FALSE(FindScenarios(c.args, found, error)) << c.error;
        EXPECT_EQ(error, c.error);
    }
}

TEST(SelectScenarios, TakesTheNamedAndEveryNthOfThemFromTheKth) {
    std::vector<Scenario> all;
    for (const char* name : {"s/ping1", "s/pong2", "s/ping3", "s/ping4", "s/ping5"})
        all.push_back({name, "s", name});
    struct Case {
        std::string only;
        int shard;
        int shards;
        std::vector<std::string> names;
    };
    // The filter applies before sharding: ping keeps ping1, ping3, ping4 and ping5, and shard 2 of
    // 3 takes the second of those, ping3. Shard 6 of 9 starts past all five and is empty.
    const Case cases[] = {
        {"", 1, 1, {"s/ping1", "s/pong2", "s/ping3", "s/ping4", "s/ping5"}},
        {"ping", 1, 1, {"s/ping1", "s/ping3", "s/ping4", "s/ping5"}},
        {"", 1, 2, {"s/ping1", "s/ping3", "s/ping5"}},
        {"", 2, 2, {"s/pong2", "s/ping4"}},
        {"ping", 2, 3, {"s/ping3"}},
        {"", 4, 9, {"s/ping4"}},
        {"", 6, 9, {}},
    };
    for (const Case& c : cases) {
        std::string error;
        const NameFilter only =
            c.only.empty() ? NameFilter() : NameFilter::Parse(c.only, error).value();
        EXPECT_EQ(Names(SelectScenarios(all, only, c.shard, c.shards)), c.names)
            << c.only << " " << c.shard << "/" << c.shards;
    }
}

} // namespace
} // namespace robotenv
