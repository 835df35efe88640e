// Which scenarios a suite runs: the files and folders named, the folders'
// files that are scenarios of their own, and the part of them chosen.
#pragma once

#include "app/suite/name_filter.h"

#include <string>
#include <vector>

namespace robotenv {

struct Scenario {
    // As the user sees it: its path from the working directory.
    std::string name;
    // Where its server starts, so that the names in its /r and /ex lines are
    // taken as they are when it runs there.
    std::string directory;
    // Its file's name in `directory`.
    std::string file;
};

// The scenario in a file named from the working directory: its server starts
// in the file's folder.
Scenario ScenarioAt(const std::string& file);

// Each argument is a scenario file, or a folder that stands for the ".txt"
// files directly in it, in name order, but those that another of them reaches
// through "/r" or "/ex" (its parts). False when an argument is neither, a
// scenario cannot be read, or none is found; `error` says which.
bool FindScenarios(const std::vector<std::string>& args, std::vector<Scenario>& found,
                   std::string& error);

// Those whose name `only` matches, and of them the `shard`-th of `shards`
// parts: every `shards`-th from the `shard`-th on.
std::vector<Scenario> SelectScenarios(const std::vector<Scenario>& scenarios,
                                      const NameFilter& only, int shard, int shards);

} // namespace robotenv
