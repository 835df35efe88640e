// "robotenv --check": script files and folders checked as "robotenv test"
// would run them, without a server.
#pragma once

#include <string>
#include <vector>

namespace robotenv {

// Each argument is a scenario file, or a folder that stands for the scenarios
// in it as "robotenv test" finds them. Each scenario is checked as its server
// runs it, in the scenario's folder: the names its "/r" and "/ex" lines give
// are taken there. The texts of the findings, each once, with the names taken
// from the working directory.
std::vector<std::string> CheckScriptArguments(const std::vector<std::string>& args);

} // namespace robotenv
