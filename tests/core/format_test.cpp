#include "core/format.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace robotenv {
namespace {

TEST(FormatLineTo, CutsAt255AndMayTakeItsOwnTextAsArgument) {
    struct Case {
        std::string before;
        std::string argument; // "=" stands for the target itself
        std::string expected;
    };
    const std::string long300(300, 'a');
    const Case cases[] = {
        {"", "short", "<short>"},
        {std::string(400, 'z'), "x", "<x>"},
        {"", long300, "<" + std::string(254, 'a')},
        {"old", "=", "<old>"},
    };
    for (const Case& c : cases) {
        std::string out = c.before;
        const std::string& arg = c.argument == "=" ? out : c.argument;
        FormatLineTo(out, "<%s>", arg.c_str());
        EXPECT_EQ(out, c.expected) << c.argument.substr(0, 10);
    }
}

TEST(JoinLineTo, JoinsAsFormattingEachPartWithPercentS) {
    const std::string cases[][3] = {
        {"Public Chat 1", "Bob", "hi"},
        {"", "", ""},
        {std::string(200, 'c'), "Bob", std::string(100, 'x')},
        {"chan", std::string(300, 'n'), "lost"},
        {"a", std::string("b\0hidden", 8), "c"},
        {"a", std::string(40, 'b') + std::string("\0hidden", 7), "c"},
    };
    for (const auto& [channel, name, text] : cases) {
        std::string formatted, joined = "old";
        FormatLineTo(formatted, "%s: <%s> %s", channel.c_str(), name.c_str(), text.c_str());
        JoinLineTo(joined, {channel, ": <", name, "> ", text});
        EXPECT_EQ(joined, formatted) << channel.substr(0, 10) << "/" << name.substr(0, 10);
    }
}

TEST(JoinLineTo, APartTakenFromTheOutputItselfIsReadBeforeItIsOverwritten) {
    std::string out = "Public Chat 1";
    out.reserve(kMaxLine);
    const std::string_view whole = out;
    JoinLineTo(out, {"<", whole.substr(7), "> ", whole});
    EXPECT_EQ(out, "<Chat 1> Public Chat 1");
}

TEST(Utf8CutLength, NeverSplitsACharacter) {
    struct Case {
        std::string text;
        std::size_t limit;
        std::size_t kept;
    } cases[] = {
        {"abc", 5, 3},
        {"abcdef", 3, 3},
        {"a\xc3\x84", 2, 1},              // the two-byte letter goes whole
        {"a\xc3\x84", 3, 3},
        {"\xe2\x82\xac\xe2\x82\xac", 5, 3}, // two bytes of the second euro sign
        {"\xe2\x82\xac\xe2\x82\xac", 4, 3},
        {"\xf0\x9f\x98\x80x", 3, 0},
        {"\xf0\x9f\x98\x80x", 4, 4},
        {"\xc3\x84", 0, 0},
        // Bytes that are no UTF-8 are cut where they stand.
        {"ab\x84\x84\x84\x84", 4, 4},
        {"a\xff\x84", 2, 2},
        {"a\xc3x", 2, 2},
        {"\xe2\x82x", 1, 1},
        {"\xe2\x82", 1, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Utf8CutLength(c.text, c.limit), c.kept) << c.text << " at " << c.limit;
}

TEST(FairShare, ShortensTheLongestFirst) {
    struct Case {
        std::vector<std::size_t> lengths;
        std::size_t room;
        std::size_t share;
    } cases[] = {
        {{3, 400}, 236, 233},
        {{200, 200}, 100, 50},
        {{10, 100, 300}, 210, 100},
        {{5}, 0, 0},
        {{}, 10, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FairShare(c.lengths, c.room), c.share) << c.room;
}

TEST(JoinLineTo, ACutFallsBeforeTheCharacterItWouldSplit) {
    std::string out;
    JoinLineTo(out, {std::string(254, 'a'), "\xc3\x84", "b"});
    EXPECT_EQ(out, std::string(254, 'a'));
}

TEST(NoCaseComparisons, FoldAsciiLettersOnly) {
    EXPECT_TRUE(EqualsNoCase("WhoAmI", "wHOaMi"));
    EXPECT_TRUE(StartsWithNoCase("/TIME now", "/time"));
    EXPECT_FALSE(EqualsNoCase("@[`{", "`{@["));
    EXPECT_FALSE(EqualsNoCase("caf\xc9", "caf\xe9"));
    EXPECT_TRUE(LessNoCase("alice", "BOB"));
    EXPECT_FALSE(LessNoCase("Bob", "bob"));
}

} // namespace
} // namespace robotenv
