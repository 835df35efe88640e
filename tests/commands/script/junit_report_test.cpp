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

} // namespace
} // namespace robotenv::test
