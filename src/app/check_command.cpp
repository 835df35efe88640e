#include "app/check_command.h"

#include "app/suite/scenario_list.h"
#include "commands/script/script_check.h"
#include "commands/script/script_file.h"

#include <filesystem>
#include <set>
#include <system_error>

namespace fs = std::filesystem;

namespace robotenv {

namespace {

// A name taken in the scenario's folder, as named from the working directory.
std::string FromWorkingDirectory(const Scenario& scenario, const std::string& name) {
    if (scenario.directory == ".")
        return name;
    return (fs::path(scenario.directory) / name).lexically_normal().string();
}

} // namespace

std::vector<std::string> CheckScriptArguments(const std::vector<std::string>& args) {
    std::vector<std::string> texts;
    std::set<std::string> shown;
    for (const std::string& arg : args) {
        std::vector<Scenario> scenarios;
        std::error_code ec;
        if (std::string error; fs::is_directory(arg, ec) && !FindScenarios({arg}, scenarios, error))
            texts.push_back(error);
        else if (scenarios.empty())
            scenarios.push_back(ScenarioAt(arg));
        for (const Scenario& scenario : scenarios) {
            // One that cannot be read is named as it was given.
            if (std::string text, message; !ReadScript(scenario.name, text, message)) {
                texts.push_back(ScriptFinding{scenario.name, 0, message}.text());
                continue;
            }
            for (ScriptFinding finding :
                 ReviewScriptFiles({scenario.file}, scenario.directory).findings) {
                finding.file = FromWorkingDirectory(scenario, finding.file);
                // A part that two scenarios reach is checked alike for each.
                if (std::string text = finding.text(); shown.insert(text).second)
                    texts.push_back(std::move(text));
            }
        }
    }
    return texts;
}

} // namespace robotenv
