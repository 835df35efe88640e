// "robotenv test" as a pytest user reaches for it: the last failures run
// alone or first, the suite listed without running it, the slowest runs, -k
// expressions, the flaky ones of a repeated run, and a report that says why
// a suite could not run at all.
#include "commands/script/script_dir.h"
#include "e2e/junit_consumer.h"
#include "e2e/suite_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace robotenv::e2e {
namespace {

using Lines = std::vector<std::string>;

// The example ping bot as a --bot command, with its {host} and {port} placeholders passed to the
// runner as written.
const std::string kBot =
    "python3 " + std::string(ROBOTENV_SOURCE_DIR) + "/examples/ping_bot.py {host} {port}";
// Passes against the ping bot: once it has logged in, Alice says !ping and the answer pong is
// awaited for up to 5000 ms.
const char* const kPasses = "/awaitlogin 10000\n/t Alice 0 !ping\n/await 5000 pong\n/quit\n";
// Fails against the ping bot: it logs in, but the line awaited for 100 ms is not one it sends, so
// the failure comes quickly.
const char* const kFails = "/awaitlogin 10000\n/awaitline 100 never said\n/quit\n";

// The scenarios that ran, in the order they ended, without their counts.
Lines Ran(const SuiteRun& run) {
    // Only result lines count: they start with PASS or FAIL and hold " checks, ", which the
    // summary's bare "FAIL NAME" header lines lack. Cutting at the first " (" turns "PASS a.txt
    // (2/2 checks, …" into "PASS a.txt", and a repeated run's "(run 1 of 3)" is cut away with the
    // rest.
    Lines names;
    for (const std::string& line : run.out)
        if ((line.starts_with("PASS ") || line.starts_with("FAIL ")) &&
            line.find(" checks, ") != std::string::npos)
            names.push_back(line.substr(0, line.find(" (")));
    return names;
}

// The expected lists follow from -k matching paths regardless of case (PING finds ping.txt, flood
// finds Flood.txt) and from --shard taking its part of what -k left. Of Flood.txt and login.txt,
// part 2/2 is login.txt; of ping.txt and slow_ping.txt, part 3/3 is empty.
TEST(SuiteHabits, ListNamesWhatWouldRunAfterKAndShardAndRunsNothing) {
    test::ScriptDir dir;
    std::filesystem::create_directory(dir.path / "suite");
    for (const char* name : {"Flood.txt", "login.txt", "ping.txt", "slow_ping.txt"})
        dir.write(std::string("suite/") + name, kPasses);
    struct Case {
        Lines args;
        Lines out;
    };
    const Case cases[] = {
        {{"suite"},
         {"suite/Flood.txt", "suite/login.txt", "suite/ping.txt", "suite/slow_ping.txt"}},
        {{"-k", "PING and not slow", "suite"}, {"suite/ping.txt"}},
        {{"-k", "flood or LOGIN", "--shard", "2/2", "suite"}, {"suite/login.txt"}},
        {{"--shard", "3/3", "-k", "ping", "suite"}, {}},
    };
    for (const Case& c : cases) {
        // --list goes first, and each case's own arguments follow it in their order.
        Lines args = {"--list"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const SuiteRun run = RunSuiteCommand(args, dir.path);
        EXPECT_EQ(run.status, 0) << run.text();
        // A mismatch names the case by its first argument.
        EXPECT_EQ(run.out, c.out) << c.args.front();
        EXPECT_EQ(run.errors, "");
    }
    // Nothing ran: nothing failed or passed to keep.
    EXPECT_FALSE(std::filesystem::exists(dir.path / ".robotenv-cache"));
}

// The kept results advance step by step. The first --lf, with nothing kept, runs all three and
// keeps b and c as failed. After b is fixed and run alone, c is the only failure kept. After c is
// fixed, --ff runs c first and then the rest.
TEST(SuiteHabits, TheLastFailuresRunAloneOrFirstUntilTheyPass) {
    test::ScriptDir dir;
    dir.write("a_passes.txt", kPasses);
    dir.write("b_fails.txt", kFails);
    dir.write("c_fails.txt", kFails);
    const Lines all = {"a_passes.txt", "b_fails.txt", "c_fails.txt"};
    const auto run = [&dir](Lines args) {
        // -j 1 runs one scenario at a time, so Ran lists them in the order they ran, which is what
        // --ff's order is checked by; the folder "." goes last.
        args.insert(args.begin(), {"--bot", kBot, "-j", "1"});
        args.push_back(".");
        return RunSuiteCommand(args, dir.path);
    };
    // With nothing kept yet, --lf runs all.
    SuiteRun first = run({"--lf"});
    EXPECT_EQ(first.status, 1) << first.text();
    EXPECT_EQ(Ran(first), (Lines{"PASS a_passes.txt", "FAIL b_fails.txt", "FAIL c_fails.txt"}));
    // --list shows what --lf or --ff would select now, without running anything.
    EXPECT_EQ(run({"--lf", "--list"}).out, (Lines{"b_fails.txt", "c_fails.txt"}));
    EXPECT_EQ(run({"--ff", "--list"}).out, (Lines{"b_fails.txt", "c_fails.txt", "a_passes.txt"}));
    // A run of some keeps what it knew of the others.
    dir.write("b_fails.txt", kPasses);
    // -k b_ narrows the run to b_fails.txt, so c_fails.txt's kept failure must outlast a run that
    // left it out.
    const SuiteRun fixed = run({"--lf", "-k", "b_"});
    EXPECT_EQ(fixed.status, 0) << fixed.text();
    EXPECT_EQ(Ran(fixed), (Lines{"PASS b_fails.txt"}));
    EXPECT_EQ(run({"--lf", "--list"}).out, (Lines{"c_fails.txt"}));
    dir.write("c_fails.txt", kPasses);
    EXPECT_EQ(Ran(run({"--ff"})),
              (Lines{"PASS c_fails.txt", "PASS a_passes.txt", "PASS b_fails.txt"}));
    // With no failure kept, --lf selects every scenario again, as it did before anything was kept.
    EXPECT_EQ(run({"--lf", "--list"}).out, all);
}

// A bot that comes to one scenario every other time, which passes and fails
// in turn.
TEST(SuiteHabits, ARepeatedRunEndsWithTheFlakyAndTheSlowestAfterTheSummary) {
    test::ScriptDir dir;
    // roll.txt waits only 1500 ms for a login, so a run whose bot sleeps instead fails quickly.
    dir.write("roll.txt", "/awaitlogin 1500\n/t Alice 0 !ping\n/await 5000 pong\n/quit\n");
    dir.write("steady.txt", kPasses);
    // A run of roll.txt that finds no file named came touches it and sleeps 5 s without
    // connecting, so it fails. One that finds the file removes it and execs the ping bot, so it
    // passes. Every other scenario always gets the bot.
    const std::string everyOther =
        "if [ \"$ROBOTENV_SCENARIO\" != roll.txt ] || [ -e came ]; then rm -f came; exec " + kBot +
        "; fi; touch came; sleep 5";
    const SuiteRun run = RunSuiteCommand({"--bot", everyOther, "-j", "1", "--repeat", "3",
                                          "--durations", "2", "roll.txt", "steady.txt"},
                                         dir.path);
    // The summary expects 4 passed and 2 failed: steady.txt's three runs pass and roll.txt passes
    // one of its three.
    EXPECT_EQ(run.status, 1) << run.text();
    const auto total = std::find_if(run.out.begin(), run.out.end(), [](const std::string& line) {
        return line.starts_with("4 passed, 2 failed in ");
    });
    ASSERT_NE(total, run.out.end()) << run.text();
    // After the summary come exactly the header, the two slowest runs and the flaky line.
    const Lines after(total + 1, run.out.end());
    ASSERT_EQ(after.size(), 4u) << run.text();
    EXPECT_EQ(after[0], "Slowest 2 runs:");
    // Each "  S.SS s  NAME", the slower first.
    double seconds[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        const std::string& line = after[static_cast<std::size_t>(i) + 1];
        char name[64] = {};
        // %63[^\n] reads the rest of the line into the 64-byte name; a repeated run's name ends
        // with its "(run N of 3)".
        ASSERT_EQ(std::sscanf(line.c_str(), "  %lf s  %63[^\n]", &seconds[i], name), 2) << line;
        EXPECT_TRUE(std::string(name).ends_with(" of 3)")) << line;
    }
    EXPECT_GE(seconds[0], seconds[1]);
    EXPECT_EQ(after[3], "flaky: roll.txt passed 1 of 3");
}

// Each case exits with status 2 and says why on standard error after "robotenv test: ". It still
// writes a report whose single suite holds one errored case, "the suite", with the same reason.
TEST(SuiteHabits, ASuiteThatCannotRunSaysWhyInItsReport) {
    test::ScriptDir dir;
    dir.write("a.txt", kPasses);
    struct Case {
        Lines args;
        std::string error;
    };
    const Case cases[] = {
        {{"--frob", "a.txt"}, "unknown option '--frob'"},
        {{"--bot", "b", "none.txt"}, "no scenario file or folder none.txt"},
        {{"--bot", "b", "-k", "zzz or PONG", "a.txt"},
         "no scenario's path matches -k 'zzz or PONG'"},
    };
    for (const Case& c : cases) {
        // Removed first, so a report left by the previous case cannot pass for this one's.
        std::filesystem::remove(dir.path / "report.xml");
        Lines args = c.args;
        // --junit comes before the rest, so in the first case it precedes the unknown option.
        args.insert(args.begin(), {"--junit", "report.xml"});
        const SuiteRun run = RunSuiteCommand(args, dir.path);
        EXPECT_EQ(run.status, 2) << run.text();
        EXPECT_NE(run.errors.find("robotenv test: " + c.error + "\n"), std::string::npos)
            << run.errors;
        // The script prints each suite's counts and, for each result, the case's class name and
        // name with the result's class, type and message.
        EXPECT_EQ(ReadWithJunitparser(dir / "report.xml", R"(
import sys
from junitparser import JUnitXml
for suite in JUnitXml.fromfile(sys.argv[1]):
    print(f"{suite.name}: tests={suite.tests} errors={suite.errors} failures={suite.failures}")
    for case in suite:
        for r in case.result:
            print(f"  {case.classname} | {case.name} | {type(r).__name__} {r.type}: {r.message}")
)"),
                  "robotenv test: tests=1 errors=1 failures=0\n"
                  "  robotenv test | the suite | Error suite not run: " +
                      c.error + "\n");
    }
}

} // namespace
} // namespace robotenv::e2e
