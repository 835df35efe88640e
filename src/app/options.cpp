/*
 * Turns the server's command-line arguments into Options and an action (run, help, version, check
 * or invalid), and builds the usage text. ParseOptions walks the arguments once. Two-dash words
 * are matched against the flags it knows or the kValueOptions table, whose read functions parse
 * each value into Options. One-dash words are gathered and, unless --check was given, joined again
 * by RebuildCommandLine and scanned by ReadCommandLine for -debug and -script. The login script
 * name and the file options are then checked against each other, and the first error found is
 * returned through Invalid with its message.
 */
#include "app/options.h"

#include "core/format.h"
#include "core/version.h"
#include "platform/net.h"
#include "session/flood_limit.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <filesystem>
#include <system_error>

namespace robotenv {

namespace {

// The upper bound of --port; its lower bound, 0, is passed in ReadPort.
constexpr int kMaxPort = 65535;
// The period in milliseconds must fit the timer's int; so must a deadline.
constexpr int kMaxTimerSeconds = INT_MAX / 1000;

// Each read below takes the option's value into the options, or says false,
// with what was wrong with it in `why` when the option's need does not say.
bool ReadPort(std::string_view text, Options& o, std::string&) {
    // The lower bound is 0, which the option's help text in kValueOptions gives as the port the
    // system chooses.
    return ReadNumber(text, 0, kMaxPort, o.port);
}

bool ReadAntiIdle(std::string_view text, Options& o, std::string&) {
    // The bounds here are 1 and 2147483 seconds; 2147483 * 1000 = 2147483000 ms, which stays under
    // INT_MAX (2147483647 with a 32-bit int). Unlike the login timeout, 0 is outside the range.
    return ReadNumber(text, 1, kMaxTimerSeconds, o.antiIdleSeconds);
}

// A file name, into the option's member.
template <std::string Options::*file>
bool ReadFileName(std::string_view text, Options& o, std::string&) {
    // An empty value is refused, so "--junit=" ends in "option '--junit' needs a file name, not
    // ''".
    if (text.empty())
        return false;
    // The pointer to member lets one template serve each file option in the table, from
    // --transcript to --welcome; the text is stored as given, "-" for --events included.
    o.*file = std::string(text);
    return true;
}

bool ReadLoginTimeout(std::string_view text, Options& o, std::string&) {
    // 0 is inside the range here; the help text reads it as no limit.
    return ReadNumber(text, 0, kMaxTimerSeconds, o.loginTimeoutSeconds);
}

bool ReadDeadline(std::string_view text, Options& o, std::string&) {
    return ReadNumber(text, 1, kMaxTimerSeconds, o.deadlineSeconds);
}

bool ReadBindAddress(std::string_view text, Options& o, std::string&) {
    // 255.255.255.255 is no address to listen on either.
    const uint32_t address = ParseDottedQuad(std::string(text));
    // Only the all-ones value that ParseDottedQuad returns is refused; every other value is stored
    // as returned.
    if (address == 0xffffffffu)
        return false;
    o.bindAddress = address;
    return true;
}

// A fault of the wire for the whole run. A reset ends one connection at a
// moment, which a run as a whole has not.
bool ReadNet(std::string_view text, Options& o, std::string& why) {
    NetFault fault;
    // A reset that reads well still fails, with `why` left as ReadNetFault left it, so the error
    // names the value and what the option needs.
    if (!ReadNetFault(text, fault, why) || fault.kind == NetFault::Kind::Reset)
        return false;
    // "--net" is marked repeatable in the table, so each occurrence reaches here in its turn and
    // is passed to take in the order given.
    o.net.take(fault);
    return true;
}

// "off", as in a script, is no limit.
bool ReadFlood(std::string_view text, Options& o, std::string& why) {
    if (EqualsNoCase(text, "off")) {
        // "off" leaves the member empty, the same as when the option is not given; a second
        // --flood cannot follow, since the option is not repeatable.
        o.flood.clear();
        return true;
    }
    FloodLimit limit;
    // The parsed limit only tests the text; it is then dropped.
    if (!ReadFloodLimit(text, limit, why))
        return false;
    // What is kept is the text as given, not the limit parsed from it.
    o.flood = std::string(text);
    return true;
}

bool ReadRefusals(std::string_view text, Options& o, std::string&) {
    // Any count from 0 to INT_MAX; 0 refuses no login.
    return ReadNumber(text, 0, INT_MAX, o.refuseLogins);
}

bool ReadSeed(std::string_view text, Options& o, std::string&) {
    std::uint64_t seed = 0;
    // from_chars takes no sign, blank or "+": "42" gives 42, "-1" and " 42" fail, and
    // "18446744073709551616" fails as out of range.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), seed);
    // The end test refuses a value with anything after its digits, such as "42x" or "42 ".
    if (ec != std::errc() || end != text.data() + text.size() || text.empty())
        return false;
    o.seed = seed;
    return true;
}

// The options that take a value: what they need, and how it is read.
struct ValueOption {
    // The option's name with both dashes, compared whole with the name found in the argument.
    std::string_view name;
    // The text that follows "needs" in each error about this option.
    const char* what;
    // Fills the option's member from its value; false makes ParseOptions return Invalid, with
    // `why` added when the function set it.
    bool (*read)(std::string_view text, Options& options, std::string& why);
    // Each value adds to the ones before, so the option may come again.
    bool repeatable = false;
};

// A name is looked up by exact match, so "--port=80" must be split at the "=" first. A bad value
// reads, for instance, "option '--port' needs a port number from 1 to 65535, or 0 for one the
// system chooses, not 'x'".
const ValueOption kValueOptions[] = {
    {"--port", "a port number from 1 to 65535, or 0 for one the system chooses", ReadPort},
    {"--anti-idle", "a number of seconds from 1 to 2147483", ReadAntiIdle},
    {"--login-timeout", "a number of seconds from 0 (none) to 2147483", ReadLoginTimeout},
    {"--transcript", "a file name", ReadFileName<&Options::transcript>},
    {"--bind", "an IPv4 address such as 127.0.0.1", ReadBindAddress},
    {"--deadline", "a number of seconds from 1 to 2147483", ReadDeadline},
    {"--junit", "a file name", ReadFileName<&Options::junit>},
    {"--scenario", "a file name", ReadFileName<&Options::scenario>},
    {"--record", "a file name", ReadFileName<&Options::record>},
    {"--events", "a file name, or - for descriptor 3", ReadFileName<&Options::events>},
    {"--net", "split MIN MAX, join MS, lag MS [JITTER], stall MS or clear", ReadNet, true},
    {"--flood", "BASE_MS BYTE_MS AHEAD_MS [drop]", ReadFlood},
    {"--seed", "a number from 0 to 18446744073709551615", ReadSeed},
    {"--welcome", "a file name", ReadFileName<&Options::welcome>},
    {"--refuse-logins", "a number of logins from 0 to 2147483647", ReadRefusals},
};

const ValueOption* FindValueOption(std::string_view name) {
    // A linear search over the table; nullptr for any name it does not hold, such as a flag like
    // "--headless".
    for (const ValueOption& row : kValueOptions)
        if (row.name == name)
            return &row;
    return nullptr;
}

// The options without a value but those that have a one-dash form of their own.
constexpr std::string_view kFlagOptions[] = {"--check", "--headless"};

// Whether a one-dash word names a two-dash option ("-deadline", "-junit=a.xml").
bool NamesTwoDashOption(std::string_view word) {
    // "-", "--deadline" and every word not beginning with one dash are refused at once.
    if (word.size() < 2 || word[0] != '-' || word[1] == '-')
        return false;
    std::string name = "-";
    // The word gets a second dash before its "=", if any: "-junit=a.xml" is looked up as
    // "--junit", and "-debug" as "--debug", which names nothing.
    name += word.substr(0, word.find('='));
    return FindValueOption(name) != nullptr ||
           std::find(std::begin(kFlagOptions), std::end(kFlagOptions), name) !=
               std::end(kFlagOptions);
}

// A file as the system finds it, however it is named: "./a.txt" and "a.txt"
// are one, as are two names of one file.
bool SameFile(const std::string& a, const std::string& b) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // equivalent succeeds only when both names lead to files that exist; an output not yet written
    // falls through to the comparison below.
    if (fs::equivalent(a, b, ec))
        return true;
    // Paths that do not exist yet are compared after making them absolute and resolving what can
    // be resolved, so "out/r.xml" and "./out/r.xml" are one file before either exists.
    const fs::path left = fs::weakly_canonical(fs::absolute(a, ec), ec);
    const fs::path right = fs::weakly_canonical(fs::absolute(b, ec), ec);
    return !ec && left == right;
}

// A file named for two outputs, or for an input and an output, would be cut
// or mixed before it is read or whole: the error naming both, else none.
std::string FileClash(const Options& o) {
    struct Named {
        const char* option;
        const std::string& file;
        bool output;
    };
    // The login script is a one-dash option and is named "-script" in the error. Only transcript,
    // junit and record are outputs, so two inputs naming one file pass.
    const Named files[] = {{"--scenario", o.scenario, false},   {"-script", o.loginScript, false},
                           {"--transcript", o.transcript, true}, {"--junit", o.junit, true},
                           {"--record", o.record, true},         {"--welcome", o.welcome, false}};
    // Each pair is tried once, with i before k; the first clashing pair found is reported, and the
    // file named is the later entry's text as it was given.
    for (std::size_t i = 0; i < std::size(files); ++i)
        for (std::size_t k = i + 1; k < std::size(files); ++k)
            if ((files[i].output || files[k].output) && !files[i].file.empty() &&
                !files[k].file.empty() && SameFile(files[i].file, files[k].file))
                return std::string("options '") + files[i].option + "' and '" + files[k].option +
                       "' name the same file, '" + files[k].file + "'";
    return {};
}

// The error result: action Invalid with its message, and the options at their defaults.
ParsedOptions Invalid(std::string error) {
    ParsedOptions p;
    p.action = OptionsAction::Invalid;
    p.error = std::move(error);
    return p;
}

} // namespace

// True only for the two-dash names in the table; a flag or a one-dash word gives false.
bool TakesValue(std::string_view option) {
    return FindValueOption(option) != nullptr;
}

ParsedOptions ParseOptions(const std::vector<std::string>& args) {
    ParsedOptions parsed;
    std::vector<std::string> words;
    // Each option that holds one value may be given once: a second one is a
    // slip, and taking either would run what was not meant.
    std::vector<std::string_view> given;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // One-dash words, and words with no dash at all, take this branch.
        if (arg.rfind("--", 0) != 0) {
            // The short ways of asking for help or the version, as a whole
            // word each; every other word is left to the command line.
            if (arg == "-h" || arg == "-help" || arg == "-?") {
                parsed.action = OptionsAction::Help;
                return parsed;
            }
            if (arg == "-version") {
                parsed.action = OptionsAction::Version;
                return parsed;
            }
            // A one-dash word that names a two-dash option is only noted; the next line still adds
            // it to the words.
            if (NamesTwoDashOption(arg))
                parsed.ignoredOptions.push_back(arg);
            words.push_back(arg);
            continue;
        }
        std::string_view name = arg;
        std::string_view value;
        bool hasValue = false;
        // "--port=80" splits into "--port" and "80"; "--port=" gives an empty value that counts as
        // given, so the next argument is not taken.
        if (auto eq = name.find('='); eq != std::string_view::npos) {
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
            hasValue = true;
        }
        // --check only sets the action and goes on, so the remaining words are still gathered as
        // files; a --help or --version after it wins.
        if (name == "--check") {
            if (hasValue)
                return Invalid("option '--check' takes no value");
            parsed.action = OptionsAction::Check;
            continue;
        }
        // A value on any of these flags is an error, "--headless=1" too.
        if (name == "--help" || name == "--version" || name == "--headless" ||
            name == "--list-bot" || name == "--timestamps") {
            if (hasValue)
                return Invalid("option '" + std::string(name) + "' takes no value");
            if (name == "--help")
                parsed.action = OptionsAction::Help;
            else if (name == "--version")
                parsed.action = OptionsAction::Version;
            else if (name == "--headless")
                parsed.options.headless = true;
            else if (name == "--list-bot")
                parsed.options.listBot = true;
            else
                parsed.options.timestamps = true;
            // Help and version return at once, so what follows is not looked at: "--help --bogus"
            // shows the help, while "--bogus --help" is invalid.
            if (parsed.action == OptionsAction::Help || parsed.action == OptionsAction::Version)
                return parsed;
            continue;
        }
        const ValueOption* option = FindValueOption(name);
        if (option == nullptr)
            return Invalid("unknown option '" + std::string(name) + "'");
        // `given` holds views of the table's own names, which live as long as the program;
        // repeatable options are never added to the test.
        if (!option->repeatable &&
            std::find(given.begin(), given.end(), option->name) != given.end())
            return Invalid("option '" + std::string(name) + "' is given twice");
        given.push_back(option->name);
        if (!hasValue) {
            if (i + 1 == args.size())
                return Invalid("option '" + std::string(name) + "' needs " + option->what);
            // The next argument is taken whatever it is: "--transcript --headless" names a
            // transcript file "--headless".
            value = args[++i];
        }
        // The read function's reason, if it gave one, follows the value after a colon.
        if (std::string why; !option->read(value, parsed.options, why))
            return Invalid("option '" + std::string(name) + "' needs " + option->what + ", not '" +
                           std::string(value) + "'" + (why.empty() ? "" : ": " + why));
    }
    // With --check, the command line is not scanned and no file clash is tested; the words go
    // through as they are.
    if (parsed.action == OptionsAction::Check) {
        // Every other word is a file to check, "-debug" and "-script" too.
        if (words.empty())
            return Invalid("option '--check' needs at least one script file");
        parsed.options.checkFiles = std::move(words);
        // There they are files to check, not ignored.
        parsed.ignoredOptions.clear();
        return parsed;
    }
    // The one-dash words are joined into one line and then searched as text, not word by word.
    const std::string commandLine = RebuildCommandLine(words);
    ReadCommandLine(commandLine, parsed.options);
    // Counts whole words equal to "-script" only; a longer word holding it does not count here.
    if (std::count(words.begin(), words.end(), "-script") > 1)
        return Invalid("option '-script' is given twice");
    // A login script named by nothing would leave the server without the
    // script it was asked to run.
    if (commandLine.find("-script") != std::string::npos && parsed.options.loginScript.empty())
        return Invalid("option '-script' needs a file name");
    // Runs last, on the file names that the options and the command line have set.
    if (std::string clash = FileClash(parsed.options); !clash.empty())
        return Invalid(std::move(clash));
    return parsed;
}

std::string RebuildCommandLine(const std::vector<std::string>& words) {
    std::string line;
    for (const std::string& word : words) {
        if (!line.empty())
            line += ' ';
        // A word with a space is put in double quotes, so {"-script", "my file.scr"} becomes
        // -script "my file.scr", which ReadCommandLine reads back as one name.
        if (word.find(' ') != std::string::npos)
            line += '"' + word + '"';
        else
            line += word;
    }
    return line;
}

void ReadCommandLine(std::string_view commandLine, Options& options) {
    constexpr auto npos = std::string_view::npos;
    // Both are found anywhere, also inside another word; the first one counts.
    if (commandLine.find("-debug") != npos)
        options.debug = 1;
    std::size_t at = commandLine.find("-script");
    if (at == npos)
        return;
    // The name follows the first space after the "-script" text, so in "-scriptfoo bar" the name
    // is "bar".
    std::size_t space = commandLine.find(' ', at);
    if (space == npos)
        return;
    // Any run of spaces before the name is skipped; nothing after them leaves loginScript as it
    // was.
    std::size_t start = commandLine.find_first_not_of(' ', space);
    if (start == npos)
        return;
    std::string_view name;
    if (commandLine[start] == '"') {
        std::size_t close = commandLine.find('"', start + 1);
        // A quoted name runs to the next double quote, or to the end of the line when none closes
        // it.
        name = commandLine.substr(start + 1, close == npos ? npos : close - start - 1);
    } else {
        std::size_t end = commandLine.find(' ', start);
        // An unquoted name ends at the next space or the end of the line.
        name = commandLine.substr(start, end == npos ? npos : end - start);
    }
    // The name is kept whole, however long: a shortened one would name another file.
    options.loginScript = std::string(name);
}

// The ranges written in the help match the bounds passed in the read functions above: 65535 is
// kMaxPort and 2147483 is kMaxTimerSeconds.
std::string Usage(std::string_view program) {
    std::string p(program);
    return "Usage: " + p + " [OPTION]... [-debug] [-script FILE]\n" + "  or:  " + p +
           " --check FILE...\n" + "  or:  " + p + " test --bot COMMAND [OPTION]... SCENARIO...\n" +
           kAppName +
           ": a test server for chat bots.\n"
           "A bot connects over TCP, sends the byte 3 and logs in with any name and password.\n"
           "\n"
           "  -debug               log extra lines that begin \"DEBUG: \"\n"
           "  -script FILE         run FILE as the login script once a bot has logged in\n"
           "                       (FILE in double quotes when it holds spaces)\n"
           "      --headless       no window: the event log goes to standard output,\n"
           "                       message boxes to standard error, and the operator's\n"
           "                       events come from standard input\n"
           "      --port N         listen on TCP port N (default 6112); on 0 the system\n"
           "                       chooses it, and the first log line names it\n"
           "      --anti-idle SECS send the anti-idle line every SECS seconds (default 120)\n"
           "      --login-timeout SECS\n"
           "                       close a connection that has not logged in SECS seconds\n"
           "                       after it came (default 60; 0 for no limit)\n"
           "      --bind ADDRESS   listen on this IPv4 address only (default: all)\n"
           "      --transcript FILE\n"
           "                       append every byte exchanged with the bot to FILE\n"
           "      --deadline SECS  end a scenario still running SECS seconds after the\n"
           "                       start: waiting checks fail, exit status 1\n"
           "      --junit FILE     write a JUnit XML report of the checks to FILE at the end\n"
           "      --events FILE    write the run's records to FILE as they happen, one\n"
           "                       JSON object a line (- for descriptor 3)\n"
           "      --scenario FILE  run FILE once, as soon as the server listens (with or\n"
           "                       without -script)\n"
           "      --record FILE    record the session from the bot's login as a scenario\n"
           "                       that replays it: the operator's events as \"/op\" lines,\n"
           "                       the pauses, and the bot's lines as checks\n"
           "      --net FAULT      give every connection's wire a fault from its start:\n"
           "                       \"split MIN MAX\", \"join MS\", \"lag MS [JITTER]\" or\n"
           "                       \"stall MS\" (as a script's /net line; repeat for more)\n"
           "      --flood \"BASE_MS BYTE_MS AHEAD_MS [drop]\"\n"
           "                       check each connection's lines against a flood limit,\n"
           "                       as a script's /flood line does from the login on\n"
           "      --seed N         make the wire's random choices from the seed N; a run\n"
           "                       that makes any logs its seed\n"
           "      --list-bot       list the bot in its own channel: its 1001 USER line\n"
           "                       follows each channel line\n"
           "      --timestamps     begin each log line with its local time, HH:MM:SS.mmm\n"
           "      --welcome FILE   send each line of FILE as an information line at each\n"
           "                       login, between the name line and the channel line\n"
           "      --refuse-logins N\n"
           "                       refuse the first N logins: the bot gets an error line\n"
           "                       after its password, and the connection is closed\n"
           "      --check FILE...  report the lines of script files that would fail, as\n"
           "                       FILE:LINE: message, and warn of those that would not\n"
           "                       run as they read, without starting a server; /r and\n"
           "                       /ex names are taken in each FILE's folder, as \"test\"\n"
           "                       takes them, and a folder stands for its scenarios\n"
           "      --help           show this help and exit (also -h, -help and -?)\n"
           "      --version        show the version and exit (also -version)\n"
           "\n"
           "Headless operator input: one event per line, the name of a command list entry\n"
           "and, after one space, the text for the edit line, e.g. \"Talk Bob 0 hello\".\n"
           "\"Multi-channel on\" and \"Multi-channel off\" tick and untick the check box.\n"
           "\n"
           "Scripts may check the bot, each check for at most MS milliseconds:\n"
           "  /await MS TEXT       a line of the bot holds TEXT\n"
           "  /awaitline MS LINE   a line of the bot is LINE, whole\n"
           "  /awaitre MS PATTERN  a regular expression matches a line of the bot (a\n"
           "                       backslash in it stays but before \\\\, \\$ or a blank)\n"
           "  /refute MS TEXT      no line of the bot holds TEXT for MS milliseconds\n"
           "  /never TEXT          no line of the bot holds TEXT until the scenario ends\n"
           "  /awaitlogin MS       a bot logs in\n"
           "  /awaitclose MS       the bot's connection ends\n"
           "and, until \"/flood off\" or the connection's end, that the bot keeps to a limit:\n"
           "  /flood BASE_MS BYTE_MS AHEAD_MS [drop]\n"
           "                       each line moves its clock BASE_MS and BYTE_MS a byte\n"
           "                       on; more than AHEAD_MS ahead of the time is a flood\n"
           "                       (with drop, the bot is cut off)\n"
           "cut the bot off (\"/drop\") and end the server (\"/quit\") with the verdict:\n"
           "status 0 when a check was made, none failed and no script line went wrong,\n"
           "else 1. A scenario cut short before its /quit (by --deadline, a signal or\n"
           "the window) fails, as does one in which no bot logged in or the bot left\n"
           "unasked. Each script has a place in the bot's lines: a check looks at the\n"
           "lines after it, also those that came before the check began; an await that\n"
           "matches moves it past its line, /awaitlogin puts it at the login. Checks\n"
           "look only at one connection's lines, the next one's when begun with no bot\n"
           "logged in; write \\$ for a dollar sign in them.\n"
           "\"/op LABEL TEXT\" gives an operator event as the console does, e.g.\n"
           "\"/op Kick Bob Alice\" or \"/op Multi-channel off\".\n"
           "\"/net FAULT\" gives the wire to the bot a fault until the connection ends:\n"
           "  /net split MIN MAX   every text in pieces of MIN to MAX bytes\n"
           "  /net join MS         the texts of MS milliseconds in one send\n"
           "  /net lag MS [JITTER] every text MS milliseconds late, give or take JITTER\n"
           "  /net stall MS        the bot not read for MS milliseconds\n"
           "  /net reset           the connection ends with a reset\n"
           "  /net clear           the plain wire again\n"
           "\n"
           "Only one server runs per port: starting another brings the first one's\n"
           "window to the front (headless, the second one ends with status 1).\n"
           "Exit status: 0 normally, 1 when the port cannot be opened or is served\n"
           "already (headless), when the scenario failed or was cut short, 2 for a\n"
           "bad option, an option given twice, one file named for an input and an\n"
           "output or for two outputs, or a transcript, recording, welcome, login\n"
           "script or scenario that cannot be opened. A one-dash word that names a\n"
           "two-dash option (\"-deadline\") is ignored, as any other, with a notice.\n"
           "With --check: 0 when it finds nothing, 1 on an error or a warning, 2 on a\n"
           "usage error.\n"
           "\n"
           "\"test\" runs a suite of scenarios, each on a server of its own against the bot\n"
           "started anew: see \"" +
           p + " test --help\".\n";
}

} // namespace robotenv
