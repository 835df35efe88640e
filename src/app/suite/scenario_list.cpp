/*
 * Turns the files and folders named on the command line into the list of scenarios to run. A
 * folder gives its ".txt" files in name order, leaving out those another of them reaches. Every
 * scenario is read once to show it can be, and one reached twice by the same path is kept once.
 * SelectScenarios then narrows the list by name and takes every n-th for a shard.
 */
#include "app/suite/scenario_list.h"

#include "app/suite/folder_parts.h"
#include "commands/script/script_check.h"
#include "commands/script/script_file.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <system_error>

namespace fs = std::filesystem;

namespace robotenv {

namespace {

// The ".txt" files of `folder` that no other of them reaches.
bool ScenariosIn(const fs::path& folder, std::vector<Scenario>& found, std::string& error) {
    // Bare names, not paths: the review and PartsOf take them relative to the folder, which goes
    // with them.
    std::vector<std::string> files;
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec))
        if (entry.path().extension() == ".txt" && entry.is_regular_file(ec))
            files.push_back(entry.path().filename().string());
    // When the folder cannot be opened, the loop runs no times and `ec` holds why.
    if (ec) {
        error = "cannot read folder " + folder.string() + ": " + ec.message();
        return false;
    }
    // Name order is the order the scenarios come out in and the order the review sees them.
    std::sort(files.begin(), files.end());
    // One review of them all checks each script once, however many reach it.
    const std::set<std::string> parts =
        PartsOf(files, ReviewScriptFiles(files, folder.string()).starts);
    for (const std::string& file : files)
        if (parts.count(file) == 0)
            found.push_back(ScenarioAt((folder / file).string()));
    return true;
}

} // namespace

// "a/./b.txt" gives name "a/b.txt", directory "a", file "b.txt"; a bare "b.txt" has an empty
// parent, so its directory is ".".
Scenario ScenarioAt(const std::string& file) {
    const fs::path name = fs::path(file).lexically_normal();
    const fs::path parent = name.parent_path();
    return {name.string(), parent.empty() ? "." : parent.string(), name.filename().string()};
}

bool FindScenarios(const std::vector<std::string>& args, std::vector<Scenario>& found,
                   std::string& error) {
    std::vector<Scenario> all;
    for (const std::string& arg : args) {
        std::error_code ec;
        // A folder is tried first, so a folder whose name ends in ".txt" still stands for its
        // files.
        if (fs::is_directory(arg, ec)) {
            if (!ScenariosIn(arg, all, error))
                return false;
        } else if (fs::exists(arg, ec)) {
            all.push_back(ScenarioAt(arg));
        } else {
            error = "no scenario file or folder " + arg;
            return false;
        }
    }
    // A scenario named twice, by itself and by its folder say, runs once.
    std::set<fs::path> seen;
    for (Scenario& scenario : all) {
        std::error_code ec;
        // The first of two arguments that come to the same path keeps its place; the later one is
        // dropped before it is read.
        if (!seen.insert(fs::weakly_canonical(scenario.name, ec)).second)
            continue;
        std::string text;
        std::string message;
        // The text is read only to prove the script can be; the server reads it again in
        // `directory`.
        if (!ReadScript(scenario.file, text, message, scenario.directory)) {
            error = scenario.name + ": " + message;
            return false;
        }
        found.push_back(std::move(scenario));
    }
    if (found.empty()) {
        error = "no scenario found in " + args.front() + (args.size() > 1 ? " and the rest" : "");
        return false;
    }
    return true;
}

// `shard` counts from 1: of 7 named, shard 2 of 3 takes indexes 1 and 4, the 2nd and 5th; a shard
// past the end gets none.
std::vector<Scenario> SelectScenarios(const std::vector<Scenario>& scenarios,
                                      const NameFilter& only, int shard, int shards) {
    std::vector<Scenario> named;
    for (const Scenario& scenario : scenarios)
        if (only.matches(scenario.name))
            named.push_back(scenario);
    std::vector<Scenario> part;
    for (std::size_t i = static_cast<std::size_t>(shard - 1); i < named.size();
         i += static_cast<std::size_t>(shards))
        part.push_back(named[i]);
    return part;
}

} // namespace robotenv
