// The JUnit report one server wrote for its scenario, read back: the suite
// takes its test cases into a report of its own and its summary.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace robotenv {

struct TestCase {
    std::string classname;
    std::string name;
    std::string time;
    bool failed = false;
    // Not run to its end, for `message`: neither passed nor failed.
    bool skipped = false;
    // A failed case's failure: its type, message and text.
    std::string type;
    std::string message;
    std::string body;
};

// The failure types the server writes.
inline constexpr std::string_view kFailedCheck = "failed check";
inline constexpr std::string_view kScriptError = "script error";

// The test cases of a report as the server writes it (JUnitReport), in
// order; none of a text that is no such report.
std::vector<TestCase> ReadServerReport(std::string_view xml);

// XML's character references and the five named ones, as text.
std::string XmlUnescape(std::string_view text);

} // namespace robotenv
