// The command line. The server's own "--" options come first out of the
// argument list; the remaining words are joined back into one command line, in
// which "-debug" and "-script" are looked for anywhere, as in a single text.
#pragma once

#include "protocol/line_formats.h"
#include "protocol/net_fault.h"
#include "protocol/wire.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace robotenv {

struct Options {
    bool headless = false;
    int port = kPort;
    int antiIdleSeconds = kAntiIdleSeconds;
    int loginTimeoutSeconds = kLoginTimeoutSeconds;
    int debug = 0;
    std::string loginScript;
    // The script started once the server listens; none when empty.
    std::string scenario;
    // The file to which the wire transcript is appended; none when empty.
    std::string transcript;
    // The one address to listen on, in network order; 0 for all of them.
    uint32_t bindAddress = 0;
    // Seconds after the start at which the scenario ends failed; 0 for none.
    int deadlineSeconds = 0;
    // The file the JUnit report is written to at the end; none when empty.
    std::string junit;
    // Where the run's records go, one JSON object a line: a file, or "-" for
    // descriptor 3; none when empty.
    std::string events;
    // The file the session is recorded to as a scenario; none when empty.
    std::string record;
    // The faults of the wire to the bot, on every connection from its start.
    WireFaults net;
    // The flood limit each connection is checked against from its login on;
    // none when empty.
    std::string flood;
    // What the wire's random choices are seeded with; a seed of the run's
    // own when none is given.
    std::optional<std::uint64_t> seed;
    // Whether the bot is listed in its own channel, as a user of it.
    bool listBot = false;
    // Whether each log line begins with its local time of day, HH:MM:SS.mmm.
    bool timestamps = false;
    // The file whose lines each login sends as information lines before the
    // channel line, and those lines once it has been read; none when empty.
    std::string welcome;
    std::vector<std::string> welcomeLines;
    // How many of the first logins are refused.
    int refuseLogins = 0;
    // For --check: the script files to check.
    std::vector<std::string> checkFiles;
};

enum class OptionsAction { Run, Help, Version, Check, Invalid };

struct ParsedOptions {
    OptionsAction action = OptionsAction::Run;
    Options options;
    // What was wrong, for Invalid.
    std::string error;
    // One-dash words that name a two-dash option: they are ignored, as any
    // other word of the command line, but standard error says so at the start.
    std::vector<std::string> ignoredOptions;
};

// Whether a server option ("--port") takes a value, given after "=" or as
// the next argument.
bool TakesValue(std::string_view option);

// `args` are the arguments after the program's name.
ParsedOptions ParseOptions(const std::vector<std::string>& args);

// Joins the words with single spaces; a word that holds a space is quoted.
std::string RebuildCommandLine(const std::vector<std::string>& words);

// Looks for "-debug" and "-script <name>" anywhere in the command line.
void ReadCommandLine(std::string_view commandLine, Options& options);

std::string Usage(std::string_view program);

} // namespace robotenv
