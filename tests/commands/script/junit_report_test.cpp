/*
 * Checks that the JUnit XML report built from a run's tally parses, that it counts checks and
 * script errors as test cases, and that it names each case by its script line or by its option. It
 * also checks that each failure carries the failure message and the bot's recent or nearest lines.
 * Checks are begun and ended on a World's Checks object, whose RunRecorder observer passes each
 * record into a RunTally, and JUnitReport reads only that tally. XmlSafe, tested on its own,
 * decides how text that XML cannot carry is written.
 */
#include "commands/script/junit_report.h"

#include "session/run_recorder.h"
#include "support/fakes.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <string>

namespace robotenv::test {
namespace {

// Valid UTF-8, tab, CR and LF pass unchanged, and so do the markup characters, which are left for
// the report to escape. Other control bytes below 0x20, and each byte of a malformed sequence
// (stray Latin-1, overlong, surrogate, noncharacter or truncated), become a literal \xNN in
// upper-case hex, while 0x7F is kept.
TEST(XmlSafe, KeepsUtf8AndWritesWhatXmlCannotHoldAsBytes) {
    struct Case {
        std::string text;
        std::string xml;
    };
    const Case cases[] = {
        {"a <b> & \"c\" 'd'", "a <b> & \"c\" 'd'"},
        {"tab\tcr\rlf\n", "tab\tcr\rlf\n"},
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
        EXPECT_EQ(XmlSafe(c.text), c.xml) << c.text;
}

// The checks of a world, as its records tell them.
struct RecordedWorld : World {
    // Members are built in declaration order, so the tally exists before the recorder's callback
    // can reach it; the recorder is registered in the body, once both are built, and from then on
    // sees each check record of this world.
    RecordedWorld() { verdict.observers.add(&recorder); }
    RunTally tally;
    RunRecorder recorder{[this](const RunRecord& r) { tally.take(r); }};
};

TEST(JUnitReport, IsTheRunsRecordsEachCaseNamedByItsLineOrItsOption) {
    RecordedWorld w;
    Checks& checks = w.verdict.checks;
    checks.end(w.chat, checks.begin("a.txt", 4, "pong"), CheckEnd::Got, "pong");
    checks.loggedIn();
    checks.hear("said <&> \"this\"\x01");
    // Timed out after 300 ms, this is the one failed check: its message quotes the awaited text
    // and the wait, and its body lists the line heard before it.
    checks.end(w.chat, checks.begin("b.txt", 2, "x"), CheckEnd::TimedOut, {}, 300);
    checks.end(w.chat, checks.begin("--flood", 0, "500 0 1000", CheckKind::Flood),
               CheckEnd::TimedOut);
    // The script error becomes a fourth test case that fails with the error's message, which makes
    // tests 4 and failures 2.
    w.verdict.scriptErrors.add({"a.txt", 7, "unknown command", "a.txt: unknown command"});
    const std::string report = JUnitReport(w.tally, "a.txt", 1.0);

    tinyxml2::XMLDocument doc;
    ASSERT_EQ(doc.Parse(report.c_str()), tinyxml2::XML_SUCCESS) << report;
    const tinyxml2::XMLElement* suite = doc.RootElement()->FirstChildElement("testsuite");
    ASSERT_NE(suite, nullptr) << report;
    EXPECT_STREQ(suite->Attribute("tests"), "4");
    EXPECT_STREQ(suite->Attribute("failures"), "2");
    struct Expected {
        const char* classname;
        const char* name;
        const char* failure;
    };
    const Expected expected[] = {
        {"a.txt", "line 4: /await pong", nullptr},
        {"b.txt", "line 2: /await x", "b.txt: awaited \"x\" -- timed out after 300 ms"},
        {"--flood", "/flood 500 0 1000", nullptr},
        {"a.txt", "line 7: unknown command", "a.txt: unknown command"},
    };
    const tinyxml2::XMLElement* c = suite->FirstChildElement("testcase");
    for (const Expected& e : expected) {
        ASSERT_NE(c, nullptr) << e.name;
        EXPECT_STREQ(c->Attribute("classname"), e.classname);
        EXPECT_STREQ(c->Attribute("name"), e.name);
        const tinyxml2::XMLElement* failure = c->FirstChildElement("failure");
        EXPECT_EQ(failure != nullptr, e.failure != nullptr) << e.name;
        if (failure != nullptr && e.failure != nullptr) {
            EXPECT_STREQ(failure->Attribute("message"), e.failure);
        }
        c = c->NextSiblingElement("testcase");
    }
    EXPECT_EQ(c, nullptr);
    // The second case is the timed-out check: its text quotes the heard line with its quotes
    // escaped and the control byte written as \x01, while the markup characters survive the XML
    // round trip.
    const tinyxml2::XMLElement* failed =
        suite->FirstChildElement("testcase")->NextSiblingElement("testcase");
    EXPECT_STREQ(failed->FirstChildElement("failure")->GetText(),
                 "The bot's last lines:\n\"said <&> \\\"this\\\"\\x01\"");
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
    const std::string heading = "The bot's line nearest to what was awaited:\n";
    const Case cases[] = {
        {CheckKind::Contains, "Pong!", {"PONG! ", "hello"}, "\"PONG! \""},
        {CheckKind::Whole, "ready", {"ready\t", "no"}, "\"ready\\t\""},
        {CheckKind::Pattern, "^hello [0-9]+$", {"Hello world", "bye"}, "\"Hello world\""},
        {CheckKind::Contains, "pong", {"hello", "bye"}, ""},
        {CheckKind::Silence, "pong", {"pong"}, ""},
    };
    for (const Case& c : cases) {
        RecordedWorld w;
        FakeBot bot(w);
        bot.logIn();
        Checks& checks = w.verdict.checks;
        const std::uint64_t place = checks.addPlace();
        for (const std::string& line : c.said)
            checks.hear(line);
        CheckTerms terms;
        std::string error;
        // Only kinds with a prepare step turn the awaited text into terms; the others begin with
        // empty terms.
        if (const CheckKindRow& row = RowOf(c.kind); row.prepare != nullptr) {
            ASSERT_TRUE(row.prepare(c.text, terms, error)) << error;
        }
        const std::uint64_t id = checks.begin("a.txt", 1, c.text, c.kind, place, 100, terms);
        // A silence check ends as Got because the bot did say pong; it gets no nearest-line
        // section because it awaits no line, and neither does a line check with no heard line
        // close enough.
        checks.end(w.chat, id, c.kind == CheckKind::Silence ? CheckEnd::Got : CheckEnd::TimedOut,
                   "pong", 100);
        const std::string report = JUnitReport(w.tally, "a.txt", 1.0);
        const std::size_t at = report.find(heading);
        if (c.nearest.empty()) {
            EXPECT_EQ(at, std::string::npos) << c.text << "\n" << report;
            continue;
        }
        ASSERT_NE(at, std::string::npos) << c.text << "\n" << report;
        // The nearest line must close the failure text: 10 is the length of "</failure>", so for
        // the quoted "PONG! " (8 characters) 18 characters are compared.
        EXPECT_EQ(report.substr(at + heading.size(), c.nearest.size() + 10),
                  c.nearest + "</failure>")
            << c.text;
    }
}

} // namespace
} // namespace robotenv::test
