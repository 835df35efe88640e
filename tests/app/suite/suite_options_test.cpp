/*
 * Checks the parsing of the suite's command line into an action (run, help or invalid), the
 * options for a run and an error text. Options and scenario paths may come in any order; a value
 * may follow as the next word or after =, and short options may also take it glued on. Server
 * fault options are passed on to the server, and a refused line still keeps the report path it
 * named.
 */
#include "app/suite/suite_options.h"

#include <gtest/gtest.h>

namespace robotenv {
namespace {

TEST(ParseSuiteOptions, TakesEveryOptionAndTheScenariosBetweenThem) {
    // -kping glues the value to a short option, --deadline=30 and --artifacts=out join it with =,
    // and the two bare words are the scenarios, kept in order.
    const ParsedSuite p = ParseSuiteOptions(
        {"a.txt", "--bot", "./bot {port}", "-j", "8", "--deadline=30", "-kping", "--repeat", "3",
         "-x", "--shard", "2/4", "--junit", "r.xml", "--artifacts=out", "dir"});
    ASSERT_EQ(p.action, SuiteAction::Run) << p.error;
    const SuiteOptions& o = p.options;
    EXPECT_EQ(o.bot, "./bot {port}");
    EXPECT_EQ(o.jobs, 8);
    EXPECT_EQ(o.deadlineSeconds, 30);
    EXPECT_EQ(o.only.text(), "ping");
    EXPECT_EQ(o.repeat, 3);
    EXPECT_TRUE(o.stopAtFirstFailure);
    EXPECT_EQ(o.shard, 2);
    EXPECT_EQ(o.shards, 4);
    EXPECT_EQ(o.junit, "r.xml");
    EXPECT_EQ(o.artifacts, "out");
    EXPECT_EQ(o.scenarios, (std::vector<std::string>{"a.txt", "dir"}));
}

TEST(ParseSuiteOptions, GivesTheServersTheNetworksFaultsAsTheServerReadsThem) {
    const ParsedSuite p =
        ParseSuiteOptions({"--bot", "b", "--net", "split 1 3", "--net=lag 200", "--seed", "7",
                           "--flood", "500 0 1000", "s.txt"});
    ASSERT_EQ(p.action, SuiteAction::Run) << p.error;
    // Each fault keeps its given order and is passed on as option then value, so --net=lag 200
    // becomes two words like the others.
    EXPECT_EQ(p.options.serverOptions,
              (std::vector<std::string>{"--net", "split 1 3", "--net", "lag 200", "--seed", "7",
                                        "--flood", "500 0 1000"}));
    EXPECT_EQ(p.options.scenarios, std::vector<std::string>{"s.txt"});
    struct Case {
        std::vector<std::string> args;
        const char* error;
    };
    // Each refusal is checked by its exact text: a split range whose MIN is above MAX, a repeated
    // --seed, and a --flood with nothing after it.
    const Case cases[] = {
        {{"--bot", "b", "--net", "split 3 1", "s"},
         "option '--net' needs split MIN MAX, join MS, lag MS [JITTER], stall MS or clear, not "
         "'split 3 1': MIN 3 is above MAX 1"},
        {{"--bot", "b", "--seed", "1", "--seed", "2", "s"}, "option '--seed' is given twice"},
        {{"--bot", "b", "--flood"}, "option '--flood' needs BASE_MS BYTE_MS AHEAD_MS [drop]"},
    };
    for (const Case& c : cases) {
        const ParsedSuite bad = ParseSuiteOptions(c.args);
        EXPECT_EQ(bad.action, SuiteAction::Invalid) << c.args[2];
        EXPECT_EQ(bad.error, c.error);
    }
}

TEST(ParseSuiteOptions, Defaults) {
    // A --port in place of --bot is enough for a run; the rest are the values taken when nothing
    // is given.
    const ParsedSuite p = ParseSuiteOptions({"--port", "7000", "s"});
    ASSERT_EQ(p.action, SuiteAction::Run) << p.error;
    EXPECT_EQ(p.options.port, 7000);
    EXPECT_EQ(p.options.jobs, 0);
    EXPECT_EQ(p.options.deadlineSeconds, 60);
    EXPECT_EQ(p.options.repeat, 1);
    EXPECT_EQ(p.options.shard, 1);
    EXPECT_EQ(p.options.shards, 1);
    EXPECT_FALSE(p.options.stopAtFirstFailure);
}

TEST(ParseSuiteOptions, TakesTheHabitsOfTestRunners) {
    const ParsedSuite p =
        ParseSuiteOptions({"--ff", "--durations", "5", "--list", "-k", "a or not b", "s"});
    ASSERT_EQ(p.action, SuiteAction::Run) << p.error;
    EXPECT_EQ(p.options.lastFailed, LastFailed::First);
    EXPECT_EQ(p.options.durations, 5);
    // A list runs nothing, so it needs no bot.
    EXPECT_TRUE(p.options.list);
    // A.txt matches "a or not b" because it holds no b; b.txt matches neither side.
    EXPECT_TRUE(p.options.only.matches("A.txt"));
    EXPECT_FALSE(p.options.only.matches("b.txt"));
    EXPECT_EQ(ParseSuiteOptions({"--port", "1", "--lf", "s"}).options.lastFailed,
              LastFailed::Only);
}

// A report can say what is wrong with a command line only if the command
// line's report is read however wrong the rest is.
TEST(ParseSuiteOptions, KnowsTheReportOfACommandLineItRefuses) {
    struct Case {
        std::vector<std::string> args;
        const char* report;
    };
    // An unknown option, a bad -j value or a missing scenario does not lose the --junit path,
    // whether it comes before or after the fault; a --junit with no value has no path to keep.
    const Case cases[] = {
        {{"--frob", "--junit", "r.xml", "s"}, "r.xml"},
        {{"--junit=r.xml", "-j", "x", "s"}, "r.xml"},
        {{"--junit", "r.xml", "--bot", "b"}, "r.xml"},
        {{"--bot", "b", "--junit"}, ""},
    };
    for (const Case& c : cases) {
        const ParsedSuite p = ParseSuiteOptions(c.args);
        EXPECT_EQ(p.action, SuiteAction::Invalid) << c.report;
        EXPECT_EQ(p.options.junit, c.report) << p.error;
    }
}

TEST(ParseSuiteOptions, HelpWhateverElseIsGiven) {
    // -h gives help only when it comes before the first fault: after an unknown option the line is
    // refused even though -h is there.
    EXPECT_EQ(ParseSuiteOptions({"--bogus", "-h"}).action, SuiteAction::Invalid);
    EXPECT_EQ(ParseSuiteOptions({"-h", "--bogus"}).action, SuiteAction::Help);
    EXPECT_EQ(ParseSuiteOptions({"--help"}).action, SuiteAction::Help);
}

TEST(ParseSuiteOptions, RefusesWhatCannotRunWithAMessage) {
    struct Case {
        std::vector<std::string> args;
        const char* mentions;
    };
    // --port is refused beside --bot and beside -j 2. Shards must be K/N with K from 1 to N, so
    // 3/2, 0/2 and a bare 2 fail, as do -j 0, --port 0 and --repeat 0.
    const Case cases[] = {
        {{"s.txt"}, "give --bot COMMAND"},
        {{"--bot", "b"}, "no scenario given"},
        {{"--bot", "b", "--port", "7000", "s"}, "each scenario has a port of its own"},
        {{"--port", "7000", "-j", "2", "s"}, "one after another"},
        {{"--bot", "b", "--bot", "c", "s"}, "'--bot' is given twice"},
        {{"--bot", "b", "--frob", "s"}, "unknown option '--frob'"},
        {{"--bot", "b", "-q", "s"}, "unknown option '-q'"},
        {{"--bot", "b", "-j", "0", "s"}, "-j"},
        {{"--bot", "b", "-j"}, "'-j' needs"},
        {{"--bot", "b", "--port", "0", "s"}, "'0'"},
        {{"--bot", "", "s"}, "'--bot' needs a command"},
        {{"--bot", "b", "--repeat", "0", "s"}, "'0'"},
        {{"--bot", "b", "--deadline", "2147484", "s"}, "2147484"},
        {{"--bot", "b", "--shard", "3/2", "s"}, "'3/2'"},
        {{"--bot", "b", "--shard", "0/2", "s"}, "'0/2'"},
        {{"--bot", "b", "--shard", "2", "s"}, "'2'"},
        {{"--bot", "b", "-k", "", "s"}, "'-k' needs an expression"},
        {{"--bot", "b", "-k", "a and", "s"},
         "not 'a and': expected a word, 'not' or '(' at column 6, found the end"},
        {{"--bot", "b", "--durations", "-1", "s"}, "'--durations' needs a number of runs"},
        {{"--bot", "b", "--lf", "--ff", "s"}, "give one of them"},
        {{"--list"}, "no scenario given"},
        // One dash short of a two-dash option is no short option glued to a value.
        {{"--bot", "b", "-deadline", "3", "s"},
         "unknown option '-deadline'; did you mean --deadline?"},
        {{"--bot", "b", "-junit=r.xml", "s"}, "did you mean --junit=r.xml?"},
        {{"--bot", "b", "-seed", "1", "s"}, "did you mean --seed?"},
        {{"--bot", "b", "-list", "s"}, "did you mean --list?"},
    };
    for (const Case& c : cases) {
        const ParsedSuite p = ParseSuiteOptions(c.args);
        EXPECT_EQ(p.action, SuiteAction::Invalid) << c.mentions;
        // Only part of the message is matched, so each case names just what sets it apart.
        EXPECT_NE(p.error.find(c.mentions), std::string::npos) << p.error;
    }
}

} // namespace
} // namespace robotenv
