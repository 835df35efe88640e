// What a view of the scenario is told as it runs: each check as it begins
// and as it ends, each script error, and the verdict. The checks panel of the
// window shows them; nothing in the logic depends on who listens.
#pragma once

#include <string_view>

namespace robotenv {

struct Check;
struct ScriptErrorRecord;

class ScenarioObserver {
  public:
    virtual ~ScenarioObserver() = default;
    virtual void checkBegun(const Check& check) = 0;
    virtual void checkEnded(const Check& check) = 0;
    virtual void scriptError(const ScriptErrorRecord& error) = 0;
    // The verdict line, as the event log shows it.
    virtual void verdict(std::string_view line) = 0;
};

} // namespace robotenv
