#include "app/suite/last_failed.h"

#include "core/format.h"
#include "platform/files.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace robotenv {

namespace {

constexpr const char* kFile = "lastfailed";
constexpr const char* kHeading = "# The scenarios that failed when they last ran, one a line.";
// Far more than a cache of paths needs, and a bound on what is read.
constexpr std::size_t kMaxBytes = 64 * 1024 * 1024;

} // namespace

std::set<std::string> ReadLastFailed(const std::string& folder) {
    std::string text;
    std::string error;
    if (ReadWholeFile((fs::path(folder) / kFile).string(), kMaxBytes, text, error) !=
        FileRead::Done)
        return {};
    std::set<std::string> failed;
    for (const std::string_view line : SplitLines(text))
        if (!line.empty() && line[0] != '#')
            failed.emplace(line);
    return failed;
}

bool WriteLastFailed(const std::string& folder, const std::set<std::string>& failed,
                     std::string& error) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        if (!fs::create_directories(folder, ec)) {
            error = "cannot make folder " + folder + ": " + ec.message();
            return false;
        }
        // A cache is no part of the user's sources.
        if (!WriteWholeFile((fs::path(folder) / ".gitignore").string(),
                            "# Made by robotenv test.\n*\n", error))
            return false;
    }
    std::string text = std::string(kHeading) + "\n";
    for (const std::string& name : failed)
        // A path that holds a line end cannot be a line of its own.
        if (name.find('\n') == std::string::npos && name.find('\r') == std::string::npos)
            text += name + "\n";
    return WriteWholeFile((fs::path(folder) / kFile).string(), text, error);
}

std::set<std::string> FailedAfter(std::set<std::string> failed, const std::vector<RunEnd>& runs) {
    for (const RunEnd& run : runs)
        if (run.passed)
            failed.erase(run.scenario);
    // A failed run outweighs its scenario's other runs, passed or not.
    for (const RunEnd& run : runs)
        if (!run.passed)
            failed.insert(run.scenario);
    return failed;
}

std::vector<Scenario> TakeLastFailed(const std::vector<Scenario>& chosen,
                                     const std::set<std::string>& failed, LastFailed how) {
    if (how == LastFailed::Ignored)
        return chosen;
    std::vector<Scenario> first;
    std::vector<Scenario> rest;
    for (const Scenario& scenario : chosen)
        (failed.count(scenario.name) > 0 ? first : rest).push_back(scenario);
    if (how == LastFailed::Only)
        return first.empty() ? rest : first;
    first.insert(first.end(), rest.begin(), rest.end());
    return first;
}

} // namespace robotenv
