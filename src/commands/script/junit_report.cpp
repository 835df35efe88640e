#include "commands/script/junit_report.h"

#include "core/format.h"
#include "core/nearest_line.h"
#include "session/checks.h"
#include "session/script_errors.h"

#include <cstdio>

namespace robotenv {

namespace {

// The length of the UTF-8 sequence that begins `text`, or 0 when it begins
// none XML may hold.
std::size_t Utf8Length(std::string_view text) {
    const auto b = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = b(0);
    if (lead < 0x80)
        return lead >= 0x20 || lead == '\t' || lead == '\n' || lead == '\r' ? 1 : 0;
    std::size_t n = 0;
    unsigned int code = 0;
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
    if (text.size() < n)
        return 0;
    for (std::size_t i = 1; i < n; ++i) {
        if ((b(i) & 0xc0u) != 0x80u)
            return 0;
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

std::string Seconds(std::chrono::milliseconds ms) {
    return FormatN(32, "%.3f", static_cast<double>(ms.count()) / 1000.0);
}

void AppendFailure(std::string& out, std::string_view type, std::string_view message,
                   std::string_view body) {
    out += "      <failure type=\"" + XmlText(type) + "\" message=\"" + XmlText(message) + "\">";
    out += XmlText(body);
    out += "</failure>\n";
}

std::string BotLinesBody(const Check& check) {
    if (check.lastBotLines.empty())
        return "The bot sent no line.";
    std::string body = "The bot's last lines:";
    // A blank at an end or a control byte shows, in quotes.
    // Appended piece by piece: GCC 12 takes a temporary's "+" here for an
    // overlapping copy.
    for (const std::string& line : check.lastBotLines)
        body.append("\n").append(Shown(line));
    const bool awaitsALine = check.kind == CheckKind::Contains ||
                             check.kind == CheckKind::Whole || check.kind == CheckKind::Pattern;
    // Always quoted: a blank too many is what makes a line near but no match.
    if (const std::optional<std::size_t> nearest =
            awaitsALine ? NearestLine(check.text, check.lastBotLines) : std::nullopt)
        body.append("\n").append(kNearestLineHeading).append("\n").append(
            Quoted(check.lastBotLines[*nearest]));
    return body;
}

} // namespace

std::string XmlText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        const std::size_t n = Utf8Length(text);
        if (n == 0) {
            out += FormatN(8, "\\x%02X", static_cast<unsigned char>(text[0]));
            text.remove_prefix(1);
            continue;
        }
        switch (text[0]) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&apos;";
            break;
        // Kept as they are in attribute values too.
        case '\n':
            out += "&#10;";
            break;
        case '\r':
            out += "&#13;";
            break;
        case '\t':
            out += "&#9;";
            break;
        default:
            out.append(text.substr(0, n));
        }
        text.remove_prefix(n);
    }
    return out;
}

std::string JUnitReport(const Checks& checks, const ScriptErrors& errors,
                        std::string_view scenarioFailure, std::string_view scenario,
                        double seconds) {
    // Kept records only: a suite's counts must agree with its test cases.
    int failures = 0;
    for (const Check& check : checks.kept())
        failures += check.passed ? 0 : 1;
    const std::size_t ends = scenarioFailure.empty() ? 0 : 1;
    const std::size_t tests = checks.kept().size() + errors.kept().size() + ends;
    failures += static_cast<int>(errors.kept().size() + ends);

    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites>\n";
    out += FormatN(256,
                   "  <testsuite name=\"robotenv scenario\" tests=\"%zu\" failures=\"%d\" "
                   "errors=\"0\" skipped=\"0\" time=\"%.3f\">\n",
                   tests, failures, seconds);
    for (const Check& check : checks.kept()) {
        // A check of the run's own, which no script line began, is its command alone.
        std::string name = CheckWords(check);
        if (check.line > 0)
            name = FormatN(kMaxLogLine, "line %d: %s", check.line, name.c_str());
        out += "    <testcase classname=\"" + XmlText(check.script) + "\" name=\"" + XmlText(name) +
               "\" time=\"" + Seconds(check.took) + "\"";
        if (check.passed) {
            out += "/>\n";
            continue;
        }
        out += ">\n";
        AppendFailure(out, "failed check", check.message, BotLinesBody(check));
        out += "    </testcase>\n";
    }
    for (const ScriptErrorRecord& error : errors.kept()) {
        const std::string name =
            error.line > 0 ? FormatN(kMaxLogLine, "line %d: %s", error.line, error.text.c_str())
                           : error.text;
        out += "    <testcase classname=\"" + XmlText(error.script) + "\" name=\"" + XmlText(name) +
               "\" time=\"0.000\">\n";
        AppendFailure(out, "script error", error.message, error.message);
        out += "    </testcase>\n";
    }
    if (ends > 0) {
        out += "    <testcase classname=\"" + XmlText(scenario) +
               "\" name=\"the scenario's end\" time=\"0.000\">\n";
        AppendFailure(out, "unfinished scenario", scenarioFailure, scenarioFailure);
        out += "    </testcase>\n";
    }
    out += "  </testsuite>\n</testsuites>\n";
    return out;
}

} // namespace robotenv
