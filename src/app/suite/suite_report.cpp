/*
 * Builds JUnit XML text by hand from the suite's entries. A first pass adds up every entry's
 * cases, failures, skips and seconds so the root testsuites element can carry the totals before
 * any child is written. Each entry then becomes one testsuite, with a testcase per case and, when
 * present, a system-err element. Failure and skip counts are not stored anywhere: they are counted
 * again from the case flags each time they are needed. SuiteReport always writes errors="0", while
 * SuiteErrorReport returns a fixed document whose only case is in error.
 */
#include "app/suite/suite_report.h"

#include "commands/script/junit_report.h"
#include "core/format.h"

namespace robotenv {

namespace {

// Counts only the failed flag, whatever the skipped flag says.
int Failures(const SuiteEntry& entry) {
    int failures = 0;
    for (const TestCase& c : entry.cases)
        failures += c.failed ? 1 : 0;
    return failures;
}

int Skipped(const SuiteEntry& entry) {
    int skipped = 0;
    for (const TestCase& c : entry.cases)
        skipped += c.skipped ? 1 : 0;
    return skipped;
}

// Three decimals, rounded: 1.23456 seconds is written as "1.235".
std::string Seconds(double seconds) {
    return FormatN(32, "%.3f", seconds);
}

} // namespace

std::string SuiteReport(const std::vector<SuiteEntry>& entries) {
    std::size_t tests = 0;
    int failures = 0;
    int skipped = 0;
    double seconds = 0;
    // Totals come first because the root element's attributes are written before any testsuite.
    for (const SuiteEntry& entry : entries) {
        tests += entry.cases.size();
        failures += Failures(entry);
        skipped += Skipped(entry);
        seconds += entry.seconds;
    }
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out += "<testsuites tests=\"" + std::to_string(tests) + "\" failures=\"" +
           std::to_string(failures) + "\" errors=\"0\" skipped=\"" + std::to_string(skipped) +
           "\" time=\"" + Seconds(seconds) + "\">\n";
    for (const SuiteEntry& entry : entries) {
        out += "  <testsuite name=\"" + XmlText(entry.name) + "\" tests=\"" +
               std::to_string(entry.cases.size()) + "\" failures=\"" +
               std::to_string(Failures(entry)) + "\" errors=\"0\" skipped=\"" +
               std::to_string(Skipped(entry)) + "\" time=\"" +
               Seconds(entry.seconds) + "\">\n";
        for (const TestCase& c : entry.cases) {
            // A case with no time of its own is written as "0.000", so the attribute is never
            // empty.
            out += "    <testcase classname=\"" + XmlText(c.classname) + "\" name=\"" +
                   XmlText(c.name) + "\" time=\"" + XmlText(c.time.empty() ? "0.000" : c.time) +
                   "\"";
            // Skipped is tested before failed, so a case with both flags is written only as
            // skipped.
            if (c.skipped) {
                out += ">\n      <skipped message=\"" + XmlText(c.message) + "\"/>\n    </testcase>\n";
                continue;
            }
            // A passing case has no children and closes itself.
            if (!c.failed) {
                out += "/>\n";
                continue;
            }
            out += ">\n      <failure type=\"" + XmlText(c.type) + "\" message=\"" +
                   XmlText(c.message) + "\">" + XmlText(c.body) + "</failure>\n";
            out += "    </testcase>\n";
        }
        // The bot's standard error goes after all the cases of its suite, and only when there is
        // some.
        if (!entry.systemErr.empty())
            out += "    <system-err>" + XmlText(entry.systemErr) + "</system-err>\n";
        out += "  </testsuite>\n";
    }
    out += "</testsuites>\n";
    return out;
}

std::string SuiteErrorReport(std::string_view message) {
    // The escaped message is used twice: as the error's message attribute and as its text.
    const std::string text = XmlText(message);
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<testsuites tests=\"1\" failures=\"0\" errors=\"1\" time=\"0.000\">\n"
           "  <testsuite name=\"robotenv test\" tests=\"1\" failures=\"0\" errors=\"1\" "
           "skipped=\"0\" time=\"0.000\">\n"
           "    <testcase classname=\"robotenv test\" name=\"the suite\" time=\"0.000\">\n"
           "      <error type=\"suite not run\" message=\"" +
           text + "\">" + text +
           "</error>\n"
           "    </testcase>\n"
           "  </testsuite>\n"
           "</testsuites>\n";
}

} // namespace robotenv
