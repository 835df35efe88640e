// The command line of "robotenv test": the options that say how to run a
// suite of scenarios, and the scenario files and folders.
#pragma once

#include "app/suite/last_failed.h"
#include "app/suite/name_filter.h"

#include <string>
#include <string_view>
#include <vector>

namespace robotenv {

struct SuiteOptions {
    // The bot's command, started through "sh -c" for each scenario; empty
    // for a bot the user keeps running on `port`.
    std::string bot;
    // The one port the scenarios run on, one after another; 0 for a port of
    // each scenario's own.
    int port = 0;
    // Scenarios run at once; 0 for one per processor.
    int jobs = 0;
    int deadlineSeconds = 60;
    // Only the scenarios whose path it matches (-k).
    NameFilter only;
    // Which of the scenarios that failed when they last ran to take: all
    // the chosen ones, only those (--lf) or those first (--ff).
    LastFailed lastFailed = LastFailed::Ignored;
    // List the scenarios that would run instead of running them.
    bool list = false;
    // The slowest runs to name after the summary (--durations); none for
    // -1, all for 0.
    int durations = -1;
    int repeat = 1;
    bool stopAtFirstFailure = false;
    // The part of the suite to run: `shard` of `shards`, from 1.
    int shard = 1;
    int shards = 1;
    // The JUnit report of the whole suite; none when empty.
    std::string junit;
    // Where every scenario's files are kept; when empty, those of failed
    // scenarios are kept in a folder of the system's temporary ones.
    std::string artifacts;
    // The network's faults and the flood limit every scenario's server runs
    // with, as its own options give them: "--net", "split 1 3", ...
    std::vector<std::string> serverOptions;
    std::vector<std::string> scenarios;
};

enum class SuiteAction { Run, Help, Invalid };

struct ParsedSuite {
    SuiteAction action = SuiteAction::Run;
    SuiteOptions options;
    // What was wrong, for Invalid.
    std::string error;
};

// `args` are the arguments after "test".
ParsedSuite ParseSuiteOptions(const std::vector<std::string>& args);

std::string SuiteUsage(std::string_view program);

} // namespace robotenv
