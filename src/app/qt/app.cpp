#include "app/qt/app.h"

#include "app/check_command.h"
#include "app/qt/front_end.h"
#include "core/format.h"
#include "core/version.h"
#include "platform/display.h"
#include "platform/files.h"
#include "platform/single_instance.h"
#include "protocol/transcript.h"

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

namespace robotenv {

namespace {

constexpr int kExitBadOption = 2;

// Reports the lines of the files that would fail; 1 when there are any.
int CheckScripts(const std::vector<std::string>& files) {
    const std::vector<std::string> findings = CheckScriptArguments(files);
    for (const std::string& finding : findings)
        std::printf("%s\n", finding.c_str());
    return findings.empty() ? 0 : 1;
}

// The welcome file's lines, each without its line end; false with why in
// `error` when it cannot be read.
bool ReadWelcome(Options& options, std::string& error) {
    // A welcome longer than a screenful is no welcome but a slip of the file name.
    constexpr std::size_t kLargestWelcome = 64 * 1024;
    std::string text;
    switch (ReadWholeFile(options.welcome, kLargestWelcome, text, error)) {
    case FileRead::Done:
        break;
    case FileRead::Unopened:
        return false;
    case FileRead::TooLarge:
        error = "it holds more than 65536 bytes";
        return false;
    }
    for (std::string_view line : SplitLines(text)) {
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        options.welcomeLines.emplace_back(line);
    }
    return true;
}

} // namespace

std::string ProgramName(const char* argv0) {
    std::string name = argv0 != nullptr ? argv0 : "robotenv";
    std::size_t slash = name.rfind('/');
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

int RunApp(int argc, char** argv) {
    // Its seconds count from the start.
    Transcript transcript;
    // A peer or a reader of standard output that has gone makes a write fail,
    // not the process end.
    std::signal(SIGPIPE, SIG_IGN);
    const std::string program = ProgramName(argv[0]);
    ParsedOptions parsed = ParseOptions(std::vector<std::string>(argv + 1, argv + argc));
    switch (parsed.action) {
    case OptionsAction::Help:
        std::fputs(Usage(program).c_str(), stdout);
        return 0;
    case OptionsAction::Version:
        std::printf("%s\n", kAppName);
        return 0;
    case OptionsAction::Invalid:
        std::fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", program.c_str(),
                     parsed.error.c_str(), program.c_str());
        return kExitBadOption;
    case OptionsAction::Check:
        return CheckScripts(parsed.options.checkFiles);
    case OptionsAction::Run:
        break;
    }
    for (const std::string& word : parsed.ignoredOptions)
        std::fprintf(stderr, "%s: \"%s\" is ignored; did you mean -%s?\n", program.c_str(),
                     word.c_str(), word.c_str());
    Options& options = parsed.options;

    SingleInstance instance(InstanceName(options.port));
    // A port the system chooses is no other server's.
    if (options.port != 0 && !instance.claim()) {
        // Headless, nobody sees the first one come forward, and a job that
        // runs a scenario must not pass without having run it.
        if (options.headless || !DisplayAvailable()) {
            std::fprintf(stderr, "%s: port %d is already served by another robotenv\n",
                         program.c_str(), options.port);
            return 1;
        }
        std::fprintf(stderr, "%s: a server already runs on port %d; it was asked to come forward\n",
                     program.c_str(), options.port);
        return 0;
    }
    // Before the listener opens: a bot never talks to a server that keeps no
    // transcript when one was asked for.
    std::string error;
    if (!options.transcript.empty() && !transcript.open(options.transcript, error)) {
        std::fprintf(stderr, "%s: cannot open transcript file '%s': %s\n", program.c_str(),
                     options.transcript.c_str(), error.c_str());
        return kExitBadOption;
    }
    if (!options.junit.empty() && !CanWriteWholeFile(options.junit, error)) {
        std::fprintf(stderr, "%s: cannot open JUnit report file '%s': %s\n", program.c_str(),
                     options.junit.c_str(), error.c_str());
        return kExitBadOption;
    }
    // So is a session that is to be recorded.
    std::unique_ptr<LineFile> recordTo;
    if (!options.record.empty() && (recordTo = CreateLineFile(options.record, error)) == nullptr) {
        std::fprintf(stderr, "%s: cannot open recording file '%s': %s\n", program.c_str(),
                     options.record.c_str(), error.c_str());
        return kExitBadOption;
    }
    if (!options.welcome.empty() && !ReadWelcome(options, error)) {
        std::fprintf(stderr, "%s: cannot open welcome file '%s': %s\n", program.c_str(),
                     options.welcome.c_str(), error.c_str());
        return kExitBadOption;
    }
    // So are the run's records, for a caller that reads them.
    std::unique_ptr<RecordOutput> events;
    if (!options.events.empty() && (events = OpenRecordOutput(options.events, error)) == nullptr) {
        std::fprintf(stderr, "%s: cannot open events file '%s': %s\n", program.c_str(),
                     options.events.c_str(), error.c_str());
        return kExitBadOption;
    }
    Transcript* recording = options.transcript.empty() ? nullptr : &transcript;
    FrontEndKind kind = options.headless ? FrontEndKind::Headless : FrontEndKind::Windowed;
    if (kind == FrontEndKind::Windowed && !DisplayAvailable()) {
        std::fprintf(stderr, "%s: no display can be opened; running headless\n", program.c_str());
        kind = FrontEndKind::Headless;
    }
    return RunServer(kind, argc, argv, options, instance, recording, std::move(recordTo),
                     std::move(events));
}

} // namespace robotenv
