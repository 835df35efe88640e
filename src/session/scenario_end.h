// How the scenario as a whole ends: one verdict, whichever way the run ends.
#pragma once

#include <string>

namespace robotenv {

struct ScenarioEnd {
    // A scenario was asked for (a scenario file, a report or a deadline), so
    // an end of the server that comes before its /quit fails it. Any check
    // made asks for one too.
    bool asked = false;
    // The verdict has been logged; nothing may log another.
    bool ended = false;
    // Why the scenario failed beyond its checks and script errors (it was cut
    // short before its /quit, no bot logged in, or it made no check); empty
    // when it did not.
    std::string failure;
    // The script line run last, by any script: where an unasked leave of the
    // bot is said to have come.
    std::string lastScript;
    int lastLine = 0;
};

} // namespace robotenv
