#include "core/format.h"

#include <gtest/gtest.h>

#include <string>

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
