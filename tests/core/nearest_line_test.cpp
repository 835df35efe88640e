/*
 * Checks the fuzzy matching that finds which line came closest to an awaited text.
 * LongestCommonRun measures the longest run of bytes two texts share regardless of case, and
 * NearestLine picks the line with the longest run, preferring the latest of equal lines.
 */
#include "core/nearest_line.h"

#include <gtest/gtest.h>

namespace robotenv {
namespace {

TEST(LongestCommonRun, IsTheLongestRunBothHoldInAnyCase) {
    struct Case {
        const char* a;
        const char* b;
        std::size_t run;
    };
    const Case cases[] = {
        {"", "pong", 0},
        {"pong", "", 0},
        {"pong", "pong", 4},
        {"pong", "PONG!", 4},
        {"hello world", "say hello", 5},
        {"abcXdefg", "defgYabc", 4},
        {"aaa", "aaaa", 3},
        {"/w Alice pong", "/w alice  pong", 9},
        {"abc", "xyz", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LongestCommonRun(c.a, c.b), c.run) << c.a << " ~ " << c.b;
        // Swapping the texts must not change the run.
        EXPECT_EQ(LongestCommonRun(c.b, c.a), c.run) << c.b << " ~ " << c.a;
    }
}

TEST(NearestLine, IsTheLineWithTheLongestRunInCommonTheLatestOfEquals) {
    struct Case {
        const char* what;
        std::string awaited;
        std::vector<std::string> lines;
        std::optional<std::size_t> nearest;
    };
    const Case cases[] = {
        {"none said", "pong", {}, std::nullopt},
        {"the near miss among others", "/w Alice pong", {"hello", "/w alice pong ", "pong"}, 1},
        {"the latest of equals", "pong", {"pong!", "hello", "PONG?"}, 2},
        {"a longer run outweighs a later line", "ready to play", {"ready to pl", "ready"}, 0},
        {"two bytes in common are too few", "pong", {"on", "go"}, std::nullopt},
        {"a short text needs all of it", "ok", {"o", "OK."}, 1},
        {"an empty text is near nothing", "", {"", "x"}, std::nullopt},
        {"control bytes are bytes like others", "a\tb", {"a b", "xa\tbx"}, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NearestLine(c.awaited, c.lines), c.nearest) << c.what;
}

} // namespace
} // namespace robotenv
