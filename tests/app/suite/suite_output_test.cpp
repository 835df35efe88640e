#include "app/suite/suite_output.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace robotenv {
namespace {

// What the output wrote, through a stream in memory.
struct Written {
    char* text = nullptr;
    std::size_t size = 0;
    std::FILE* stream = ::open_memstream(&text, &size);
    ~Written() { std::free(text); }
};

Outcome Passed() {
    Outcome o;
    o.name = "s/a.txt";
    o.passed = true;
    o.checks = o.checksPassed = 2;
    o.seconds = 0.25;
    return o;
}

// On a terminal the progress line stands below the result lines, each
// result line taking its place; elsewhere there is none.
TEST(SuiteOutput, DrawsTheProgressLineOnlyOnATerminalAndClearsItForEveryOtherLine) {
    const RunCounts counts{.total = 3, .running = 2, .passed = 1, .failed = 0};
    for (bool terminal : {true, false}) {
        Written written;
        SuiteOutput output(written.stream, terminal);
        output.progress(counts, 1.4);
        output.ended(Passed());
        output.total(counts, 2.04);
        std::fclose(written.stream);
        const std::string expected =
            terminal ? "[1/3] 2 running, 1 passed, 0 failed, 1 s\r\033[KPASS s/a.txt (2/2 checks, "
                       "0.25 s)\n1 passed, 0 failed in 2.0 s\n"
                     : "PASS s/a.txt (2/2 checks, 0.25 s)\n1 passed, 0 failed in 2.0 s\n";
        EXPECT_EQ(std::string(written.text, written.size), expected) << terminal;
    }
}

} // namespace
} // namespace robotenv
