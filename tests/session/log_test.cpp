#include "support/fakes.h"

#include "session/log.h"

#include <gtest/gtest.h>

namespace robotenv::test {
namespace {

TEST(EventLog, KeepsTheLastNinetyLines) {
    World w;
    for (int i = 1; i <= 91; ++i)
        LogF(w.chat, "line %d", i);
    ASSERT_EQ(w.log().size(), 90u);
    EXPECT_EQ(w.log().front(), "line 2");
    EXPECT_EQ(w.log().back(), "line 91");
}

TEST(EventLog, FinishedTextsAreNotFormats) {
    World w;
    Log(w.chat, "100% %s %d");
    LogF(w.chat, "%s has %d%%", "Bob", 5);
    EXPECT_EQ(w.logLines(), (std::vector<std::string>{"100% %s %d", "Bob has 5%"}));
}

TEST(EventLog, OverlongLinesAreCut) {
    World w;
    Log(w.chat, std::string(2000, 'x'));
    LogF(w.chat, "%s", std::string(2000, 'y').c_str());
    EXPECT_EQ(w.log()[0].size(), 1023u);
    EXPECT_EQ(w.log()[1].size(), 1023u);
}

} // namespace
} // namespace robotenv::test
