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

// The run's log, kept for saving, holds what the 90 lines shown dropped, up to
// its own bounds, past which it too drops its first lines.
TEST(EventLog, TheRunKeepsItsLastHundredThousandLines) {
    World w;
    w.chat.keepRunLog();
    for (std::size_t i = 1; i <= kRunLogLines + 2; ++i)
        LogF(w.chat, "%zu", i);
    const std::deque<std::string>& run = w.chat.runLog();
    ASSERT_EQ(run.size(), kRunLogLines);
    EXPECT_EQ(run[0], "3");
    EXPECT_EQ(run.back(), std::to_string(kRunLogLines + 2));
}

TEST(RunLog, DropsItsFirstLinesPastEitherBound) {
    struct Case {
        const char* name;
        std::size_t maxLines, maxBytes;
        std::deque<std::string> kept;
    };
    for (const Case& c : {Case{"lines", 2, 100, {"bb", "ccc"}},
                          Case{"bytes", 10, 5, {"bb", "ccc"}},
                          Case{"bytes, a line alone past them", 10, 2, {}},
                          Case{"neither", 10, 100, {"a", "bb", "ccc"}}}) {
        RunLog log(c.maxLines, c.maxBytes);
        for (const char* line : {"a", "bb", "ccc"})
            log.push(line);
        EXPECT_EQ(log.lines(), c.kept) << c.name;
    }
}

// With a clock, a line begins with the local time of day, to the millisecond,
// at either end of the day; what the view and the run keep carries it.
// Only a window keeps the run's log: a headless server or a suite's run
// spends no memory on lines nobody can save.
TEST(EventLog, TheRunIsKeptOnlyWhenAskedFor) {
    World w;
    Log(w.chat, "hello");
    EXPECT_TRUE(w.chat.runLog().empty());
}

TEST(EventLog, TimestampsComeFromTheClock) {
    struct Case {
        std::int64_t ms;
        const char* line;
    };
    for (const Case& c : {Case{0, "00:00:00.000 hello"}, Case{45296789, "12:34:56.789 hello"},
                          Case{86399999, "23:59:59.999 hello"}}) {
        World w;
        w.chat.keepRunLog();
        FakeClock clock;
        clock.ms = c.ms;
        w.chat.setTimestamps(&clock);
        Log(w.chat, "hello");
        EXPECT_EQ(w.log().back(), c.line);
        EXPECT_EQ(w.chat.runLog().back(), c.line);
    }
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
