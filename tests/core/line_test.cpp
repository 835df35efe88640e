/*
 * Checks Line and the functions that build one: every result is cut at 255 bytes, a cut never
 * splits a UTF-8 character, and FormatLineTo may be given its own text as an argument. JoinLine
 * must give exactly what FormatLine gives when each part is passed through "%s".
 */
#include "core/line.h"

#include <gtest/gtest.h>

#include <string>

namespace robotenv {
namespace {

TEST(FormatLineTo, CutsAt255AndMayTakeItsOwnTextAsArgument) {
    struct Case {
        std::string before;
        // "=" makes FormatLineTo read its argument from the buffer it is about to overwrite.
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
        Line out(c.before);
        const char* arg = c.argument == "=" ? out.c_str() : c.argument.c_str();
        FormatLineTo(out, "<%s>", arg);
        EXPECT_EQ(out.view(), c.expected) << c.argument.substr(0, 10);
        EXPECT_EQ(out.c_str(), c.expected) << c.argument.substr(0, 10);
    }
}

TEST(JoinLine, JoinsAsFormattingEachPartWithPercentS) {
    const std::string cases[][3] = {
        {"Public Chat 1", "Bob", "hi"},
        {"", "", ""},
        {std::string(200, 'c'), "Bob", std::string(100, 'x')},
        {"chan", std::string(300, 'n'), "lost"},
        {"a", std::string("b\0hidden", 8), "c"},
        {"a", std::string(40, 'b') + std::string("\0hidden", 7), "c"},
    };
    for (const auto& [channel, name, text] : cases) {
        const std::string formatted =
            FormatLine("%s: <%s> %s", channel.c_str(), name.c_str(), text.c_str());
        // Through "%s" a part stops at its first NUL byte, so JoinLine must drop "hidden" too.
        EXPECT_EQ(JoinLine({channel, ": <", name, "> ", text}).view(), formatted)
            << channel.substr(0, 10) << "/" << name.substr(0, 10);
    }
}

TEST(JoinLine, ACutFallsBeforeTheCharacterItWouldSplit) {
    // A cut at 255 would split the two-byte character, so the line stops at 254 and "b" is lost
    // with it.
    EXPECT_EQ(JoinLine({std::string(254, 'a'), "\xc3\x84", "b"}).view(), std::string(254, 'a'));
}

// A text made a line is cut as a protocol line is, and keeps bytes that "%s"
// would stop at.
TEST(Line, HoldsATextCutAt255WithoutSplittingACharacter) {
    EXPECT_EQ(Line(std::string(300, 'x')).view(), std::string(255, 'x'));
    EXPECT_EQ(Line(std::string(254, 'x') + "\xc3\x84").view(), std::string(254, 'x'));
    EXPECT_EQ(Line(std::string("a\0b", 3)).view(), std::string("a\0b", 3));
    EXPECT_TRUE(Line().empty());
}

} // namespace
} // namespace robotenv
