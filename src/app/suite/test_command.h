// "robotenv test": runs a suite of scenarios, each on a server of its own
// against a bot of its own, and ends with one summary, one report and one
// exit status.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace robotenv {

// `args` are the arguments after "test"; `serve` runs the server, given the
// arguments after the program's name, in each copy of this program that the
// suite forks for a scenario.
int RunTestCommand(const std::vector<std::string>& args,
                   std::function<int(const std::vector<std::string>&)> serve);

} // namespace robotenv
