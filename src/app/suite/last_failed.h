// The scenarios that failed when they last ran, kept between runs in a small
// cache in the working folder, so that a run can take those alone or first.
#pragma once

#include "app/suite/run_tallies.h"
#include "app/suite/scenario_list.h"

#include <set>
#include <string>
#include <vector>

namespace robotenv {

// The cache's folder, in the working folder.
inline constexpr const char* kCacheFolder = ".robotenv-cache";

enum class LastFailed {
    Ignored,
    Only,  // --lf: those alone, or all when none of them is chosen
    First, // --ff: those first, then the others
};

// The paths of the scenarios that failed when they last ran; none when the
// cache holds none or cannot be read.
std::set<std::string> ReadLastFailed(const std::string& folder);

// Writes them, making the folder when there is none; false with why in
// `error` when that fails.
bool WriteLastFailed(const std::string& folder, const std::set<std::string>& failed,
                     std::string& error);

// The scenarios that failed before, after `runs`: a scenario that ran has
// failed when one of its runs failed; the others are as they were.
std::set<std::string> FailedAfter(std::set<std::string> failed, const std::vector<RunEnd>& runs);

// The chosen scenarios, as `how` takes those of them that failed before, in
// their order otherwise.
std::vector<Scenario> TakeLastFailed(const std::vector<Scenario>& chosen,
                                     const std::set<std::string>& failed, LastFailed how);

} // namespace robotenv
