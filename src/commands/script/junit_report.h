// The scenario's checks and script errors as a JUnit XML report, for CI
// systems to read.
#pragma once

#include <string>
#include <string_view>

namespace robotenv {

class Checks;
class ScriptErrors;

// In a failed line check's failure, after the bot's last lines: the one of
// them nearest to what the check awaited, when one is near.
inline constexpr std::string_view kNearestLineHeading =
    "The bot's line nearest to what was awaited:";

// One test case per check (the script file its class, "line N: /await TEXT"
// its name) and one failed test case per script error; and, when the
// scenario's own end failed it (`scenarioFailure` says why), a failed test case
// for that, of the class `scenario`. `seconds` is the time the server ran. No
// check may still wait: fail them first.
std::string JUnitReport(const Checks& checks, const ScriptErrors& errors,
                        std::string_view scenarioFailure, std::string_view scenario,
                        double seconds);

// `text` fit for XML character data and attribute values: markup characters
// as entities, and bytes XML cannot hold (controls, invalid UTF-8) as \xHH.
std::string XmlText(std::string_view text);

} // namespace robotenv
