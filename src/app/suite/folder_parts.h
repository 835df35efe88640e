// Which files of a folder are parts of the others: those that another of
// them starts, itself or through the scripts it starts in turn.
#pragma once

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace robotenv {

// `starts` holds each script and a script it starts, both named as from the
// folder. A file that only starts itself, or only a script that starts it
// again, is no part: nothing else reaches it. Linear in the files and starts.
std::set<std::string> PartsOf(const std::vector<std::string>& files,
                              const std::set<std::pair<std::string, std::string>>& starts);

} // namespace robotenv
