/*
 * Builds JUnit XML from a run's records. Each check, each script error and a failed scenario end
 * become test cases; suites of cases are written through a tinyxml2 printer. The server's report
 * wraps its cases in one suite. Every attribute and text goes through XmlSafe, which copies UTF-8
 * that XML allows and writes any other byte as \xHH. A failed check's body lists the bot's last
 * lines and any unended text, and for checks awaiting a line, the line nearest to what was
 * awaited.
 */
#include "commands/script/junit_report.h"

#include "core/format.h"
#include "core/nearest_line.h"
#include "session/check_kinds.h"

#include <tinyxml2.h>

namespace robotenv {

namespace {

// The length of the UTF-8 sequence that begins `text`, or 0 when it begins
// none XML may hold.
std::size_t Utf8Length(std::string_view text) {
    // The bytes are read as unsigned, so lead values above 0x7f compare as numbers.
    const auto b = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = b(0);
    // ASCII takes one byte, except the controls XML 1.0 forbids; tab, LF and CR are allowed.
    if (lead < 0x80)
        return lead >= 0x20 || lead == '\t' || lead == '\n' || lead == '\r' ? 1 : 0;
    std::size_t n = 0;
    unsigned int code = 0;
    // Leads 0xc0 and 0xc1 are left out because they can only begin overlong two-byte forms; leads
    // above 0xf4 would go beyond U+10FFFF.
    if (lead >= 0xc2 && lead <= 0xdf) {
        n = 2;
        code = lead & 0x1fu;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        n = 3;
        code = lead & 0x0fu;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        n = 4;
        code = lead & 0x07u;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is invalid, so each of its bytes becomes \xHH in
    // turn.
    if (text.size() < n)
        return 0;
    for (std::size_t i = 1; i < n; ++i) {
        if ((b(i) & 0xc0u) != 0x80u)
            return 0;
        // Each continuation byte adds 6 bits: E2 82 AC gives 0x2, then 0x82, then 0x20AC.
        code = (code << 6) | (b(i) & 0x3fu);
    }
    // Overlong forms, surrogates, beyond Unicode and the two non-characters
    // XML excludes.
    const unsigned int least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < least[n] || (code >= 0xd800 && code <= 0xdfff) || code > 0x10ffff ||
        code == 0xfffe || code == 0xffff)
        return 0;
    return n;
}

std::string Seconds(double seconds) {
    // 1.5 seconds becomes "1.500".
    return FormatN(32, "%.3f", seconds);
}

std::string BotLinesBody(const CheckRecord& check) {
    // With no lines, the body is a single sentence: either that nothing came, or the unended-text
    // line.
    if (check.lastLines.empty())
        return check.unendedText.empty() ? "The bot sent no line."
                                         : UnendedTextLine(check.unendedText);
    std::string body = "The bot's last lines:";
    // A blank at an end or a control byte shows, in quotes. Appended piece by
    // piece: GCC 12 takes a temporary's "+" here for an overlapping copy.
    for (const std::string& line : check.lastLines)
        body.append("\n").append(Shown(line));
    if (!check.unendedText.empty())
        body.append("\n").append(UnendedTextLine(check.unendedText));
    // Compares the check's recorded command with the slash form of a kind's command word.
    const auto is = [&check](CheckKind kind) {
        return check.command == std::string("/") + CheckCommand(kind);
    };
    // Only contains, whole-line and pattern checks await a line, so only their failures look for a
    // nearest line.
    const bool awaitsALine = is(CheckKind::Contains) || is(CheckKind::Whole) || is(CheckKind::Pattern);
    // Always quoted: a blank too many is what makes a line near but no match.
    if (const std::optional<std::size_t> nearest =
            awaitsALine ? NearestLine(check.text, check.lastLines) : std::nullopt)
        body.append("\n").append(kNearestLineHeading).append("\n").append(
            Quoted(check.lastLines[*nearest]));
    return body;
}

std::string CaseName(int line, const std::string& words) {
    return line > 0 ? FormatN(kMaxLogLine, "line %d: %s", line, words.c_str()) : words;
}

// The message without the script's name in front, which the place names.
std::string Unplaced(const std::string& message, const std::string& file) {
    // Only an exact "FILE: " prefix is removed: for file a.txt, "a.txt: no match" becomes "no
    // match".
    const std::string front = file + ": ";
    return message.starts_with(front) ? message.substr(front.size()) : message;
}

std::string Words(const CheckRecord& check) {
    // A check without text is named by its command alone, with no trailing blank.
    return check.text.empty() ? check.command : check.command + " " + check.text;
}

void Attribute(tinyxml2::XMLPrinter& out, const char* name, std::string_view value) {
    // Every string attribute passes through XmlSafe before the printer sees it.
    out.PushAttribute(name, XmlSafe(value).c_str());
}

// Counts the cases whose flag, given as a member pointer such as &TestCase::failed, is set.
int Count(const TestSuite& suite, bool TestCase::*what) {
    int n = 0;
    for (const TestCase& c : suite.cases)
        n += c.*what ? 1 : 0;
    return n;
}

} // namespace

constexpr std::string_view kUnendedLead = "the bot sent ";
constexpr std::string_view kUnendedMiddle = " bytes with no line end: ";

std::string UnendedTextLine(std::string_view text) {
    return std::string(kUnendedLead)
        .append(std::to_string(text.size()))
        .append(kUnendedMiddle)
        .append(Quoted(text));
}

bool IsUnendedTextLine(std::string_view line) {
    return line.starts_with(kUnendedLead) && line.find(kUnendedMiddle) != std::string_view::npos;
}

std::string XmlSafe(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        const std::size_t n = Utf8Length(text);
        if (n == 0) {
            // Only the bad byte is consumed, so decoding starts again at the next byte; 0x01
            // becomes \x01.
            out += FormatN(8, "\\x%02X", static_cast<unsigned char>(text[0]));
            text.remove_prefix(1);
            continue;
        }
        out.append(text.substr(0, n));
        text.remove_prefix(n);
    }
    return out;
}

std::string JUnitXml(const std::vector<TestSuite>& suites) {
    std::size_t tests = 0;
    int failures = 0;
    int errors = 0;
    int skipped = 0;
    double seconds = 0;
    for (const TestSuite& suite : suites) {
        tests += suite.cases.size();
        // Each count adds the cases with its own flag set, independently of the other two flags.
        failures += Count(suite, &TestCase::failed);
        errors += Count(suite, &TestCase::error);
        skipped += Count(suite, &TestCase::skipped);
        seconds += suite.seconds;
    }
    tinyxml2::XMLPrinter out;
    // No byte-order mark, but with an XML declaration.
    out.PushHeader(false, true);
    out.OpenElement("testsuites");
    // The cast picks the printer's 64-bit overload for the size_t total.
    out.PushAttribute("tests", static_cast<int64_t>(tests));
    out.PushAttribute("failures", failures);
    out.PushAttribute("errors", errors);
    out.PushAttribute("skipped", skipped);
    Attribute(out, "time", Seconds(seconds));
    for (const TestSuite& suite : suites) {
        out.OpenElement("testsuite");
        Attribute(out, "name", suite.name);
        out.PushAttribute("tests", static_cast<int64_t>(suite.cases.size()));
        out.PushAttribute("failures", Count(suite, &TestCase::failed));
        out.PushAttribute("errors", Count(suite, &TestCase::error));
        out.PushAttribute("skipped", Count(suite, &TestCase::skipped));
        Attribute(out, "time", Seconds(suite.seconds));
        for (const TestCase& c : suite.cases) {
            out.OpenElement("testcase");
            Attribute(out, "classname", c.classname);
            Attribute(out, "name", c.name);
            Attribute(out, "time", Seconds(c.seconds));
            // Only one child element is written: failed takes precedence over error, and error
            // over skipped.
            if (c.failed || c.error || c.skipped) {
                // Failures and errors carry a type and body text; a skipped case carries only its
                // message.
                const bool failed = c.failed || c.error;
                out.OpenElement(c.failed ? "failure" : c.error ? "error" : "skipped");
                if (failed)
                    Attribute(out, "type", c.type);
                Attribute(out, "message", c.message);
                if (failed)
                    out.PushText(XmlSafe(c.body).c_str());
                out.CloseElement();
            }
            out.CloseElement();
        }
        // system-err follows the cases, and is written only when the suite has text for it.
        if (!suite.systemErr.empty()) {
            out.OpenElement("system-err");
            out.PushText(XmlSafe(suite.systemErr).c_str());
            out.CloseElement();
        }
        out.CloseElement();
    }
    out.CloseElement();
    // The printer's buffer is copied into the returned string before the printer goes out of
    // scope.
    return out.CStr();
}

std::vector<TestCase> RecordCases(const RunTally& tally, std::string_view scenario,
                                  const PlaceOf& placeOf, std::string_view unended,
                                  bool unendedSkipped) {
    std::vector<TestCase> cases;
    for (const CheckRecord& check : tally.checks()) {
        TestCase c;
        // A check that an option makes has no script line, so its place is the file followed by
        // its text, not placeOf's answer.
        const CasePlace at = check.ofOption() ? CasePlace{check.file, check.file + " " + check.text}
                                              : placeOf(check.file, check.line);
        c.classname = at.classname;
        c.place = at.place;
        c.name = CaseName(check.line, Words(check));
        // 1250 ms gives 1.25 seconds.
        c.seconds = static_cast<double>(check.tookMs) / 1000.0;
        // An unended check is either skipped or failed, as unendedSkipped says; with no reason
        // given, its message blames the server's end.
        if (!check.ended) {
            const std::string why = unended.empty() ? "the server ended" : std::string(unended);
            c.skipped = unendedSkipped;
            c.failed = !unendedSkipped;
            c.type = kUnendedCheck;
            c.message = "never ended: " + why;
            c.summary = Words(check) + " never ended: " + why;
        } else if (!check.passed) {
            c.failed = true;
            c.type = kFailedCheck;
            c.message = check.message;
            // The summary drops the file prefix, because the place already names the file.
            c.summary = Unplaced(check.message, check.file);
            c.body = BotLinesBody(check);
        }
        cases.push_back(std::move(c));
    }
    for (const ErrorRecord& error : tally.errors()) {
        const CasePlace at = placeOf(error.file, error.line);
        // Fields follow TestCase's declaration order: a script error is marked failed with no
        // time, its message serves as both message and body, and error stays false.
        cases.push_back({at.classname, CaseName(error.line, error.words), 0, true,
                         std::string(kScriptError), error.message, error.message, false,
                         at.place, Unplaced(error.message, error.file)});
    }
    if (tally.verdict() && !tally.verdict()->failure.empty()) {
        const CasePlace at = placeOf(std::string(scenario), 0);
        const std::string& failure = tally.verdict()->failure;
        cases.push_back({at.classname, "the scenario's end", 0, true, std::string(kUnfinished),
                         failure, failure, false, at.place, failure});
    }
    return cases;
}

std::string JUnitReport(const RunTally& tally, std::string_view scenario, double seconds) {
    // The file is the class; the place is FILE:LINE, or the file alone when the line is 0.
    const PlaceOf asNamed = [](const std::string& file, int line) {
        return CasePlace{file, line > 0 ? file + ":" + std::to_string(line) : file};
    };
    // One suite with no system-err; unended checks get the default reason and are failed, not
    // skipped.
    return JUnitXml({{"robotenv scenario", seconds, RecordCases(tally, scenario, asNamed), {}}});
}

} // namespace robotenv
