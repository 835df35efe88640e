/*
 * Tests FloodMeter and ReadFloodLimit. A meter keeps a clock that each line first sets to its own
 * time if the clock is behind, then moves on by baseMs plus bytes times byteMs. The line floods
 * when the clock ends more than aheadMs past the line's time, and earlyMs gives that excess, 0
 * when in time. ReadFloodLimit parses three numbers and an optional drop word into a FloodLimit,
 * or fails with a message.
 */
#include "session/flood_limit.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace robotenv {
namespace {

TEST(FloodMeter, ALineIsAFloodWhenItPutsTheClockBeyondTheLimit) {
    struct Line {
        std::int64_t atMs;
        std::size_t bytes;
        std::int64_t earlyMs; // 0: in time
    };
    struct Case {
        const char* name;
        FloodLimit limit;
        std::vector<Line> lines;
    };
    const Case cases[] = {
        // Ten seconds ahead at most is no flood; beyond it is.
        {"five at once keep to the model of RFC 1459, a sixth does not",
         {2000, 0, 10000},
         {{0, 5, 0}, {0, 5, 0}, {0, 5, 0}, {0, 5, 0}, {0, 5, 0}, {0, 5, 2000}}},
        {"a clock behind the time is set to it first",
         {2000, 0, 1000},
         {{0, 1, 1000}, {5000, 1, 1000}, {9000, 1, 1000}}},
        {"a line every 600 ms against 500 a second ahead",
         {500, 0, 1000},
         {{0, 9, 0}, {600, 9, 0}, {1200, 9, 0}, {1800, 9, 0}, {2400, 9, 0}}},
        {"five at once against 500 a second ahead",
         {500, 0, 1000},
         {{0, 9, 0}, {0, 9, 0}, {0, 9, 500}, {0, 9, 1000}, {0, 9, 1500}}},
        {"the bytes count as well", {1000, 10, 5000}, {{0, 400, 0}, {6000, 511, 1110}}},
    };
    for (const Case& c : cases) {
        FloodMeter meter(c.limit);
        for (std::size_t i = 0; i < c.lines.size(); ++i) {
            const Line& line = c.lines[i];
            EXPECT_EQ(meter.floods(line.atMs, line.bytes), line.earlyMs > 0)
                << c.name << ", line " << i;
            EXPECT_EQ(meter.earlyMs(), line.earlyMs) << c.name << ", line " << i;
        }
    }
}

TEST(FloodLimit, IsReadFromItsNumbersAndAnOptionalDrop) {
    struct Case {
        std::string text;
        bool read;
        FloodLimit limit;
        std::string error;
    };
    // Spaces may repeat and drop is read in any case. A word that is no number from 0 to
    // 2147483647 is quoted in the error, and a fifth word, or a fourth that is not drop, is
    // refused.
    const Case cases[] = {
        {"2000 0 10000", true, {2000, 0, 10000, false}, ""},
        {"500  10 1000 DROP", true, {500, 10, 1000, true}, ""},
        {"500 0", false, {}, "it takes BASE_MS BYTE_MS AHEAD_MS and, to cut the bot off, drop"},
        {"500 0 1000 drop now",
         false,
         {},
         "it takes BASE_MS BYTE_MS AHEAD_MS and, to cut the bot off, drop"},
        {"500 -1 1000", false, {}, "\"-1\" is no number from 0 to 2147483647"},
        {"500 x 1000", false, {}, "\"x\" is no number from 0 to 2147483647"},
        {"500 0 1000 dorp", false, {}, "after AHEAD_MS comes drop or nothing, not \"dorp\""},
    };
    for (const Case& c : cases) {
        FloodLimit limit;
        std::string error;
        EXPECT_EQ(ReadFloodLimit(c.text, limit, error), c.read) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
        if (c.read) {
            EXPECT_EQ(limit.baseMs, c.limit.baseMs) << c.text;
            EXPECT_EQ(limit.byteMs, c.limit.byteMs) << c.text;
            EXPECT_EQ(limit.aheadMs, c.limit.aheadMs) << c.text;
            EXPECT_EQ(limit.drop, c.limit.drop) << c.text;
        }
    }
}

} // namespace
} // namespace robotenv
