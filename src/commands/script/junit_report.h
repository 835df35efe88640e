// JUnit XML reports, for CI systems to read: the server's of its scenario,
// and the suite's of its scenarios, each test case drawn from a run's records.
#pragma once

#include "session/run_tally.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace robotenv {

struct TestCase {
    std::string classname;
    std::string name;
    double seconds = 0;
    bool failed = false;
    // A failed case's failure: its type, message and text.
    std::string type;
    std::string message;
    std::string body;
    // A case that did not run to its end through no fault of its own is
    // skipped, `message` saying why, rather than failed.
    bool skipped = false;
    // For the summary, not the report: where the user finds it, as
    // "FILE:LINE" or the option's words, and what went wrong there.
    std::string place;
    std::string summary;
    // A case that could not be run at all is in error, with a type, message
    // and text as a failure has.
    bool error = false;
};

struct TestSuite {
    std::string name;
    double seconds = 0;
    std::vector<TestCase> cases;
    // The bot's standard error; none when empty.
    std::string systemErr;
};

// The failure types a report holds.
inline constexpr std::string_view kFailedCheck = "failed check";
inline constexpr std::string_view kUnendedCheck = "unended check";
inline constexpr std::string_view kScriptError = "script error";
inline constexpr std::string_view kUnfinished = "unfinished scenario";

// The report of the suites, with their counts.
std::string JUnitXml(const std::vector<TestSuite>& suites);

// Where the checks and errors of a script file belong: the test case's class
// and the place the user finds them, for `file` (as the server names it),
// `line` and, for a check an option makes, its words.
struct CasePlace {
    std::string classname;
    std::string place;
};
using PlaceOf = std::function<CasePlace(const std::string& file, int line)>;

// In a failed line check's failure, after the bot's last lines: the one of
// them nearest to what the check awaited, when one is near.
inline constexpr std::string_view kNearestLineHeading =
    "The bot's line nearest to what was awaited:";

// In a failed check's failure, after the bot's last lines or instead of
// them: what the bot sent after its last line end, a heading of its own.
std::string UnendedTextLine(std::string_view text);
bool IsUnendedTextLine(std::string_view line);

// One test case per check (the script file its class, "line N: /await TEXT"
// its name), one failed case per script error and, when the scenario's own
// end failed it, one for that, of the class `scenario`. A check that never
// ended fails with `unended` as its message, or is skipped when `unended`
// says the run was stopped from outside.
std::vector<TestCase> RecordCases(const RunTally& tally, std::string_view scenario,
                                  const PlaceOf& placeOf, std::string_view unended = {},
                                  bool unendedSkipped = false);

// The server's report of its run: one suite of the cases of its records.
// `seconds` is the time the server ran.
std::string JUnitReport(const RunTally& tally, std::string_view scenario, double seconds);

// `text` as XML may hold it: bytes it cannot (controls but tab, LF and CR,
// invalid UTF-8) as \xHH.
std::string XmlSafe(std::string_view text);

} // namespace robotenv
