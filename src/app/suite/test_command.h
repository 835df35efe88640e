// "robotenv test": runs a suite of scenarios, each on a server of its own
// against a bot of its own, and ends with one summary, one report and one
// exit status.
#pragma once

#include <string>
#include <vector>

namespace robotenv {

// `args` are the arguments after "test"; `argv0` is how the program was
// started, for its own servers when the system cannot say.
int RunTestCommand(const std::vector<std::string>& args, const std::string& argv0);

} // namespace robotenv
