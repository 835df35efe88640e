/*
 * Checks the reading of the server's JUnit-style XML report into test cases, and the undoing of
 * XML character references in its text.
 */
#include "app/suite/server_report.h"

#include <gtest/gtest.h>

namespace robotenv {
namespace {

// A report as the server writes it: markup and line ends as entities, bytes
// XML cannot hold as \xHH.
TEST(ReadServerReport, TakesEveryCaseWithItsFailure) {
    const std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites>\n"
        "  <testsuite name=\"robotenv scenario\" tests=\"3\" failures=\"2\" errors=\"0\" "
        "skipped=\"0\" time=\"2.345\">\n"
        "    <testcase classname=\"s.txt\" name=\"line 3: /await pong\" time=\"0.004\"/>\n"
        "    <testcase classname=\"s.txt\" name=\"line 5: /await &lt;&amp;&gt;\" "
        "time=\"0.300\">\n"
        "      <failure type=\"failed check\" message=\"s.txt: awaited &quot;&lt;&amp;&gt;&quot; "
        "-- timed out after 300 ms\">The bot&apos;s last lines:&#10;pong \\xE9&#9;x</failure>\n"
        "    </testcase>\n"
        "    <testcase classname=\"s.txt\" name=\"the scenario's end\" time=\"0.000\">\n"
        "      <failure type=\"unfinished scenario\" message=\"no check was made\">no check was "
        "made</failure>\n"
        "    </testcase>\n"
        "  </testsuite>\n</testsuites>\n";
    // The self-closing case has no failure. The others get type, message and body with &lt;,
    // &amp;, &gt;, &quot;, &apos;, &#10; and &#9; turned back into characters, while the \xE9
    // escape stays as four literal characters.
    const std::vector<TestCase> cases = ReadServerReport(xml);
    ASSERT_EQ(cases.size(), 3u);
    EXPECT_EQ(cases[0].classname, "s.txt");
    EXPECT_EQ(cases[0].name, "line 3: /await pong");
    EXPECT_EQ(cases[0].time, "0.004");
    EXPECT_FALSE(cases[0].failed);
    EXPECT_EQ(cases[1].name, "line 5: /await <&>");
    EXPECT_TRUE(cases[1].failed);
    EXPECT_EQ(cases[1].type, kFailedCheck);
    EXPECT_EQ(cases[1].message, "s.txt: awaited \"<&>\" -- timed out after 300 ms");
    EXPECT_EQ(cases[1].body, "The bot's last lines:\npong \\xE9\tx");
    EXPECT_EQ(cases[2].type, "unfinished scenario");
    EXPECT_EQ(cases[2].body, "no check was made");
}

TEST(ReadServerReport, FindsNoCaseInWhatIsNoReport) {
    // Empty text and a report cut off before any testcase both yield no cases rather than an
    // error.
    EXPECT_TRUE(ReadServerReport("").empty());
    EXPECT_TRUE(ReadServerReport("<?xml version=\"1.0\"?>\n<testsuites>\n").empty());
}

TEST(XmlUnescape, LeavesWhatIsNoReferenceAsItIs) {
    // One pass only: &amp;lt; becomes &lt;, not <. Decimal references decode, while an unknown
    // name, a hex reference, a bare & and an unfinished &# are copied unchanged.
    EXPECT_EQ(XmlUnescape("&amp;lt; &#13;&#10; &bogus; &#x41; & &#"), "&lt; \r\n &bogus; &#x41; & &#");
}

} // namespace
} // namespace robotenv
