// The scenario's verdict: the checks of all scripts since the start, the
// failures of scripts' own lines, and how the scenario as a whole ended; and
// who is told of each as it comes.
#pragma once

#include "session/checks.h"
#include "session/scenario_end.h"
#include "session/scenario_observer.h"
#include "session/script_errors.h"

namespace robotenv {

struct Verdict {
    Verdict() {
        checks.setObserver(&observers);
        scriptErrors.setObserver(&observers);
    }
    // The checks tell the observers where they are.
    Verdict(const Verdict&) = delete;
    Verdict& operator=(const Verdict&) = delete;

    ScenarioObservers observers;
    Checks checks;
    ScriptErrors scriptErrors;
    ScenarioEnd end;
};

// Whether a scenario runs: one was asked for, or a check was made.
inline bool ScenarioRuns(const Verdict& verdict) {
    return verdict.end.asked || verdict.checks.count() > 0;
}

} // namespace robotenv
