#include "commands/script/junit_report.h"

#include "support/fakes.h"

#include <gtest/gtest.h>

#include <string>

namespace robotenv::test {
namespace {

TEST(XmlText, KeepsUtf8AndWritesWhatXmlCannotHoldAsBytes) {
    struct Case {
        std::string text;
        std::string xml;
    };
    const Case cases[] = {
        {"a <b> & \"c\" 'd'", "a &lt;b&gt; &amp; &quot;c&quot; &apos;d&apos;"},
        {"tab\tcr\rlf\n", "tab&#9;cr&#13;lf&#10;"},
        {"\x01\x1f\x7f", "\\x01\\x1F\x7f"},
        {"gr\xc3\xbc\xc3\x9f \xe2\x82\xac \xf0\x9f\xa4\x96",
         "gr\xc3\xbc\xc3\x9f \xe2\x82\xac \xf0\x9f\xa4\x96"},
        {"latin-1 \xe9t\xe9", "latin-1 \\xE9t\\xE9"},
        {"overlong \xc0\xaf", "overlong \\xC0\\xAF"},
        {"surrogate \xed\xa0\x80", "surrogate \\xED\\xA0\\x80"},
        {"not a character \xef\xbf\xbe", "not a character \\xEF\\xBF\\xBE"},
        {"cut short \xe2\x82", "cut short \\xE2\\x82"},
        {std::string("zero \0 byte", 11), "zero \\x00 byte"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(XmlText(c.text), c.xml) << c.text;
}

TEST(JUnitReport, NamesACheckByItsLineAndARunsOwnByItsCommand) {
    World w;
    Checks& checks = w.verdict.checks;
    checks.end(w.chat, checks.begin("a.txt", 4, "pong"), CheckEnd::Got, "pong");
    checks.end(w.chat, checks.begin("--flood", 0, "500 0 1000", CheckKind::Flood),
               CheckEnd::TimedOut);
    const std::string report = JUnitReport(checks, w.verdict.scriptErrors, {}, {}, 1.0);
    EXPECT_NE(report.find("classname=\"a.txt\" name=\"line 4: /await pong\""), std::string::npos)
        << report;
    EXPECT_NE(report.find("classname=\"--flood\" name=\"/flood 500 0 1000\""), std::string::npos)
        << report;
}

// A near miss shows at a glance, quoted so that a blank too many shows: for
// the checks that await a line, and only when a line is near.
TEST(JUnitReport, AFailedLineCheckNamesTheBotsLineNearestToWhatItAwaited) {
    struct Case {
        CheckKind kind;
        std::string text;
        std::vector<std::string> said;
        std::string nearest;
    };
    const std::string heading = "The bot&apos;s line nearest to what was awaited:&#10;";
    const Case cases[] = {
        {CheckKind::Contains, "Pong!", {"PONG! ", "hello"}, "&quot;PONG! &quot;"},
        {CheckKind::Whole, "ready", {"ready\t", "no"}, "&quot;ready\\t&quot;"},
        {CheckKind::Pattern, "^hello [0-9]+$", {"Hello world", "bye"}, "&quot;Hello world&quot;"},
        {CheckKind::Contains, "pong", {"hello", "bye"}, ""},
        {CheckKind::Silence, "pong", {"pong"}, ""},
    };
    for (const Case& c : cases) {
        World w;
        FakeBot bot(w);
        bot.logIn();
        Checks& checks = w.verdict.checks;
        const std::uint64_t place = checks.addPlace();
        for (const std::string& line : c.said)
            checks.hear(line);
        CheckTerms terms;
        std::string error;
        if (const CheckKindRow& row = RowOf(c.kind); row.prepare != nullptr) {
            ASSERT_TRUE(row.prepare(c.text, terms, error)) << error;
        }
        const std::uint64_t id = checks.begin("a.txt", 1, c.text, c.kind, place, 100, terms);
        checks.end(w.chat, id, c.kind == CheckKind::Silence ? CheckEnd::Got : CheckEnd::TimedOut,
                   "pong", 100);
        const std::string report = JUnitReport(checks, w.verdict.scriptErrors, {}, {}, 1.0);
        const std::size_t at = report.find(heading);
        if (c.nearest.empty()) {
            EXPECT_EQ(at, std::string::npos) << c.text << "\n" << report;
            continue;
        }
        ASSERT_NE(at, std::string::npos) << c.text << "\n" << report;
        EXPECT_EQ(report.substr(at + heading.size(), c.nearest.size() + 10),
                  c.nearest + "</failure>")
            << c.text;
    }
}

} // namespace
} // namespace robotenv::test
