// The scenario's verdict: the checks of all scripts since the start, the
// failures of scripts' own lines, and how the scenario as a whole ended.
#pragma once

#include "session/checks.h"
#include "session/scenario_end.h"
#include "session/script_errors.h"

namespace robotenv {

struct Verdict {
    Checks checks;
    ScriptErrors scriptErrors;
    ScenarioEnd end;
};

// Whether a scenario runs: one was asked for, or a check was made.
inline bool ScenarioRuns(const Verdict& verdict) {
    return verdict.end.asked || verdict.checks.count() > 0;
}

} // namespace robotenv
