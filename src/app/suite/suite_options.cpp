/*
 * Parses the arguments of "robotenv test" into SuiteOptions by two tables: flags, which set a
 * field, and value options, each with a reader and a phrase for what it needs. The server's own
 * options (--net, --flood, --seed) are gathered apart and checked by the server's parser
 * ParseOptions. Once all are read, options that do not go together are refused. For an invalid
 * line, ParseSuiteOptions still picks out --junit, so the error can be written to a report.
 */
#include "app/suite/suite_options.h"

#include "app/options.h"
#include "core/format.h"

#include <algorithm>
#include <climits>

namespace robotenv {

namespace {

// The deadline in milliseconds must fit the server's timer.
constexpr int kMaxSeconds = INT_MAX / 1000;
// These limits, and kMaxSeconds (2147483), are also written into the phrases of kValueOptions and
// must change with them.
constexpr int kMaxJobs = 1024;
constexpr int kMaxRepeat = 100000;

// An empty value is refused, because an empty string means "not given" in SuiteOptions.
bool ReadText(std::string_view text, std::string& into) {
    if (text.empty())
        return false;
    into = std::string(text);
    return true;
}

// `shards` is read first so that it bounds `shard`: "3/2" and "0/2" fail, and so does a text with
// no '/'. The options change only when both parts read.
bool ReadShard(std::string_view text, SuiteOptions& o) {
    const std::size_t slash = text.find('/');
    if (slash == std::string_view::npos)
        return false;
    int shard = 0;
    int shards = 0;
    if (!ReadNumber(text.substr(slash + 1), 1, INT_MAX, shards) ||
        !ReadNumber(text.substr(0, slash), 1, shards, shard))
        return false;
    o.shard = shard;
    o.shards = shards;
    return true;
}

bool ReadFilter(std::string_view text, SuiteOptions& o) {
    std::string error;
    // The parse error is dropped here; WhyNot parses again to show it.
    std::optional<NameFilter> filter = NameFilter::Parse(text, error);
    if (!filter)
        return false;
    o.only = std::move(*filter);
    return true;
}

struct FlagOption {
    std::string_view name;
    void (*set)(SuiteOptions& options);
};

// Flags may be given twice; only --lf with --ff is refused, after the loop.
const FlagOption kFlagOptions[] = {
    {"-x", [](SuiteOptions& o) { o.stopAtFirstFailure = true; }},
    {"--lf", [](SuiteOptions& o) { o.lastFailed = LastFailed::Only; }},
    {"--ff", [](SuiteOptions& o) { o.lastFailed = LastFailed::First; }},
    {"--list", [](SuiteOptions& o) { o.list = true; }},
};

struct ValueOption {
    std::string_view name;
    // The phrase after "needs" in the error for a missing or unreadable value.
    const char* what;
    bool (*read)(std::string_view text, SuiteOptions& options);
};

// Each may be given only once; ParseGiven keeps the ones already seen.
const ValueOption kValueOptions[] = {
    {"--bot", "a command", [](std::string_view t, SuiteOptions& o) { return ReadText(t, o.bot); }},
    {"--port", "a port number from 1 to 65535",
     [](std::string_view t, SuiteOptions& o) { return ReadNumber(t, 1, 65535, o.port); }},
    {"-j", "a number of scenarios from 1 to 1024",
     [](std::string_view t, SuiteOptions& o) { return ReadNumber(t, 1, kMaxJobs, o.jobs); }},
    {"--deadline", "a number of seconds from 1 to 2147483",
     [](std::string_view t, SuiteOptions& o) {
         return ReadNumber(t, 1, kMaxSeconds, o.deadlineSeconds);
     }},
    {"-k", "an expression of words with and, or, not and parentheses", ReadFilter},
    {"--repeat", "a number of runs from 1 to 100000",
     [](std::string_view t, SuiteOptions& o) { return ReadNumber(t, 1, kMaxRepeat, o.repeat); }},
    {"--shard", "K/N, the K-th of N parts (1 <= K <= N)", ReadShard},
    {"--durations", "a number of runs from 0 (all) to 100000",
     [](std::string_view t, SuiteOptions& o) { return ReadNumber(t, 0, kMaxRepeat, o.durations); }},
    {"--junit", "a file name",
     [](std::string_view t, SuiteOptions& o) { return ReadText(t, o.junit); }},
    {"--artifacts", "a folder name",
     [](std::string_view t, SuiteOptions& o) { return ReadText(t, o.artifacts); }},
};

// The server's options that every scenario's server is given as they are.
constexpr std::string_view kServerOptions[] = {"--net", "--flood", "--seed"};

bool IsServerOption(std::string_view name) {
    return std::find(std::begin(kServerOptions), std::end(kServerOptions), name) !=
           std::end(kServerOptions);
}

const FlagOption* FindFlagOption(std::string_view name) {
    for (const FlagOption& row : kFlagOptions)
        if (row.name == name)
            return &row;
    return nullptr;
}

const ValueOption* FindValueOption(std::string_view name) {
    for (const ValueOption& row : kValueOptions)
        if (row.name == name)
            return &row;
    return nullptr;
}

// Where a -k expression goes wrong; nothing for the other options, whose
// needs say it all.
std::string WhyNot(const ValueOption& option, std::string_view value) {
    std::string error;
    if (option.name != "-k" || NameFilter::Parse(value, error))
        return {};
    return ": " + error;
}

ParsedSuite Invalid(std::string error) {
    ParsedSuite p;
    p.action = SuiteAction::Invalid;
    p.error = std::move(error);
    return p;
}

// Whether the options go together; the error when they do not.
std::string Conflict(const SuiteOptions& o) {
    // A list runs nothing: it needs no bot.
    if (o.bot.empty() && o.port == 0 && !o.list)
        return "give --bot COMMAND to start the bot for each scenario, or --port N for a bot "
               "you keep running";
    // The checks are in order, and the first that fails gives the message.
    if (!o.bot.empty() && o.port != 0)
        return "--port is for a bot you keep running: with --bot each scenario has a port of "
               "its own";
    // With no -j, `jobs` is 0, so --port alone passes.
    if (o.port != 0 && o.jobs > 1)
        return "-j needs --bot: on one port the scenarios run one after another";
    // Checked last, so a wrong pairing of --bot and --port is named before missing scenarios.
    if (o.scenarios.empty())
        return "no scenario given";
    return {};
}

// The report a command line asks for, read however wrong the rest of it is,
// so that the report can say what is wrong; the last one given.
std::string ReportAmong(const std::vector<std::string>& args) {
    // It reads the raw arguments, and the last wins: "--junit a.xml --junit=b.xml" gives "b.xml",
    // though the parse refuses --junit given twice. A trailing "--junit" with nothing after it is
    // ignored.
    std::string report;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--junit" && i + 1 < args.size())
            report = args[++i];
        else if (args[i].starts_with("--junit="))
            report = args[i].substr(8);
    }
    return report;
}

ParsedSuite ParseGiven(const std::vector<std::string>& args) {
    ParsedSuite parsed;
    SuiteOptions& o = parsed.options;
    std::vector<std::string_view> given;
    std::vector<std::string_view> flags;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // A word without a leading '-', an empty one among them, is a scenario file or folder.
        if (arg.empty() || arg[0] != '-') {
            o.scenarios.push_back(arg);
            continue;
        }
        // Help ends the parse at once, before any later option is read or any conflict is checked.
        if (arg == "-h" || arg == "--help") {
            parsed.action = SuiteAction::Help;
            return parsed;
        }
        if (const FlagOption* flag = FindFlagOption(arg)) {
            flag->set(o);
            flags.push_back(flag->name);
            continue;
        }
        // "-deadline" is no "-d" glued to "eadline" but a slip of one dash.
        if (const std::string twoDash = std::string("-").append(arg, 0, arg.find('='));
            arg[1] != '-' && (FindValueOption(twoDash) != nullptr || IsServerOption(twoDash) ||
                              FindFlagOption(twoDash) != nullptr))
            return Invalid("unknown option '" + arg + "'; did you mean -" + arg + "?");
        std::string_view name = arg;
        std::string_view value;
        bool hasValue = false;
        // Only a long option splits at '='; a short one takes the rest as its value, so "-k=x"
        // gives the value "=x".
        if (const std::size_t eq = name.find('='); eq != std::string_view::npos && name[1] == '-') {
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
            hasValue = true;
        } else if (name.size() > 2 && name[1] != '-') {
            // "-j8", "-kping": a short option glued to its value.
            value = name.substr(2);
            name = name.substr(0, 2);
            hasValue = true;
        }
        // Server options are not kept in `given`: whether one may be given twice is for the
        // server's parser to say.
        if (IsServerOption(name)) {
            if (!hasValue && i + 1 < args.size())
                value = args[++i];
            else if (!hasValue)
                return Invalid(ParseOptions({std::string(name)}).error);
            o.serverOptions.insert(o.serverOptions.end(), {std::string(name), std::string(value)});
            // Read as the server reads them, twice given and all.
            if (const ParsedOptions server = ParseOptions(o.serverOptions);
                server.action == OptionsAction::Invalid)
                return Invalid(server.error);
            continue;
        }
        const ValueOption* option = FindValueOption(name);
        if (option == nullptr)
            return Invalid("unknown option '" + std::string(name) + "'");
        // The check uses the table's name, which is the same however the option was written.
        if (std::find(given.begin(), given.end(), option->name) != given.end())
            return Invalid("option '" + std::string(name) + "' is given twice");
        given.push_back(option->name);
        if (!hasValue) {
            if (i + 1 == args.size())
                return Invalid("option '" + std::string(name) + "' needs " + option->what);
            // The next argument is taken as it is, even if it starts with '-': "--bot -x" gives
            // the command "-x".
            value = args[++i];
        }
        if (!option->read(value, o))
            return Invalid("option '" + std::string(name) + "' needs " + option->what + ", not '" +
                           std::string(value) + "'" + WhyNot(*option, value));
    }
    const auto gave = [&flags](std::string_view flag) {
        return std::find(flags.begin(), flags.end(), flag) != flags.end();
    };
    if (gave("--lf") && gave("--ff"))
        return Invalid("--lf runs only the scenarios that failed last time, --ff those first: "
                       "give one of them");
    if (const std::string conflict = Conflict(o); !conflict.empty())
        return Invalid(conflict);
    return parsed;
}

} // namespace

// Only an invalid line needs the report found apart; a valid one already has it in `junit`.
ParsedSuite ParseSuiteOptions(const std::vector<std::string>& args) {
    ParsedSuite parsed = ParseGiven(args);
    if (parsed.action == SuiteAction::Invalid)
        parsed.options.junit = ReportAmong(args);
    return parsed;
}

std::string SuiteUsage(std::string_view program) {
    const std::string p(program);
    return "Usage: " + p + " test --bot COMMAND [OPTION]... SCENARIO...\n" + "  or:  " + p +
           " test --port N [OPTION]... SCENARIO...\n"
           "Runs each scenario file on a server of its own against a bot of its own, and\n"
           "ends with one summary. A folder stands for the .txt files in it that no other\n"
           "file there reaches through /r or /ex. A failed check that awaited a line\n"
           "shows the bot's last lines and the one of them nearest to what it awaited.\n"
           "\n"
           "      --bot COMMAND    start the bot for each scenario through sh -c, once its\n"
           "                       server listens; {host} and {port} in COMMAND, and\n"
           "                       ROBOTENV_HOST, ROBOTENV_PORT and ROBOTENV_SCENARIO in its\n"
           "                       environment, say where\n"
           "      --port N         no --bot: run the scenarios one after another on port N,\n"
           "                       for a bot you keep running, which logs in again after\n"
           "                       each scenario\n"
           "  -j N                 run N scenarios at once (default: one per processor)\n"
           "      --deadline SECS  end a scenario still running after SECS seconds, failed\n"
           "                       (default 60)\n"
           "  -k EXPRESSION        run only the scenarios whose path holds its words, in\n"
           "                       any case, joined with and, or, not and parentheses:\n"
           "                       -k 'login and not (slow or flood)'\n"
           "      --repeat N       run each scenario N times, and name those that both\n"
           "                       passed and failed\n"
           "  -x                   stop at the first failure: start no other scenario, let\n"
           "                       those under way end; skip the rest\n"
           "      --shard K/N      run only the K-th of N parts of the suite\n"
           "      --lf             run only the scenarios that failed when they last ran,\n"
           "                       or all when none did (kept in .robotenv-cache/)\n"
           "      --ff             run those first, then the others\n"
           "      --list           name the scenarios that would run, one a line, and run\n"
           "                       none\n"
           "      --durations N    name the N slowest runs after the summary (0: all)\n"
           "      --junit FILE     write one JUnit XML report of the suite to FILE; on\n"
           "                       status 2, one error case that says why\n"
           "      --artifacts DIR  keep every scenario's event log, transcript and bot\n"
           "                       output in DIR (without it, those of failed scenarios are\n"
           "                       kept in a folder the summary names)\n"
           "      --net FAULT, --flood LIMIT, --seed N\n"
           "                       give every scenario's server the option, as the server's\n"
           "                       own (--net again for more faults)\n"
           "  -h, --help           show this help and exit\n"
           "\n"
           "Exit status: 0 when every scenario passed, 1 when one failed or the run was\n"
           "interrupted, 2 on a usage error, a scenario that cannot be read, no scenario\n"
           "found, or a bot command that cannot be started.\n";
}

} // namespace robotenv
