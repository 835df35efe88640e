/*
 * Checks that each run record kind turns into a single line of JSON and parses back to the same
 * line. Lines that are not a known, well-typed record parse to nothing. RunTally is fed a stream
 * of records and counts checks begun, passed, failed and unended, keeping the first verdict and
 * the connection state.
 */
#include "session/run_record.h"
#include "session/run_tally.h"

#include <gtest/gtest.h>

namespace robotenv {
namespace {

// Builds a check record with fixed fields. Only an ended check gets an outcome, a message, a
// duration and its last lines, so begun and ended records differ.
CheckRecord Check(std::uint64_t id, bool ended, bool passed = false) {
    CheckRecord c;
    c.id = id;
    c.file = "ping.txt";
    c.line = 4;
    c.command = "/await";
    c.text = "pong";
    c.timeoutMs = 5000;
    c.ended = ended;
    c.passed = passed;
    if (ended) {
        c.outcome = passed ? "got \"pong\" after 3 ms" : "timed out after 5000 ms";
        c.message = "ping.txt: awaited \"pong\" -- " + c.outcome;
        c.tookMs = passed ? 3 : 5000;
        c.lastLines = {"hello", "tab\there"};
        c.unendedText = "Welcome, Carol!";
    }
    return c;
}

// Each kind of record comes back as it was written.
TEST(RunRecord, EachKindReadsBackAsItWasWritten) {
    // The settings record carries 18446744073709551615, the largest 64-bit unsigned value, so
    // reading it back exactly shows no precision is lost.
    const RunRecord records[] = {
        ListeningRecord{"127.0.0.1", 40123},
        SettingsRecord{"2000 0 3000", {"split 1 3", "lag 20 10"}, 18446744073709551615ull},
        ConnectionRecord{"10.0.0.2"},
        LoginRecord{"pingbot"},
        ConnectionEndRecord{"the bot disconnected"},
        Check(3, false),
        Check(3, true, false),
        ErrorRecord{"ping.txt", 2, "unknown command", "ping.txt: unknown command"},
        VerdictRecord{3, 2, 1, 0, "SIGTERM", "Scenario cut short by SIGTERM before its /quit"},
        EndRecord{1},
    };
    for (const RunRecord& record : records) {
        const std::string line = RecordLine(record);
        EXPECT_EQ(line.find('\n'), std::string::npos) << line;
        const std::optional<RunRecord> back = ParseRecordLine(line);
        ASSERT_TRUE(back) << line;
        EXPECT_EQ(RecordLine(*back), line);
    }
    // A fixed example of the format: keys come out in alphabetical order and the port as a number.
    EXPECT_EQ(RecordLine(ListeningRecord{"127.0.0.1", 4000}),
              R"({"address":"127.0.0.1","port":4000,"record":"listening"})");
}

// A missing field, a string where a number belongs, an unknown record name or a missing record
// name all give no record.
TEST(RunRecord, WhatIsNoRecordIsNone) {
    for (const char* line : {"", "Scenario finished: 1 checks, 1 passed, 0 failed, 0 script errors",
                             "[1,2]", R"({"record":"listening","address":"x"})",
                             R"({"record":"listening","address":"x","port":"4000"})",
                             R"({"record":"weather","port":1})", R"({"port":1})"})
        EXPECT_FALSE(ParseRecordLine(line)) << line;
}

// A lone 0xE9 byte becomes the UTF-8 replacement character, while an embedded zero byte is kept as
// it is.
TEST(RunRecord, BytesOfNoUtf8ABotSentStillMakeARecord) {
    CheckRecord c = Check(1, true);
    c.lastLines = {"caf\xe9", std::string("nul\0here", 8)};
    const std::optional<RunRecord> back = ParseRecordLine(RecordLine(c));
    ASSERT_TRUE(back);
    EXPECT_EQ(std::get<CheckRecord>(*back).lastLines,
              (std::vector<std::string>{"caf\xef\xbf\xbd", std::string("nul\0here", 8)}));
}

// Check 1 ends twice, but only its first ending counts, so it passes once. Check 3 fails, and
// check 2 never ends. The second verdict is ignored, so the tally stays connected at the verdict
// but is disconnected afterwards.
TEST(RunTally, CountsTheChecksAsTheyBeganAndEnded) {
    RunTally tally;
    for (const RunRecord& r : std::vector<RunRecord>{
             ListeningRecord{"127.0.0.1", 1}, Check(1, false), Check(2, false),
             Check(1, true, true), Check(1, true, false), ConnectionRecord{"127.0.0.1"},
             Check(3, false), Check(3, true, false), VerdictRecord{3, 1, 1, 0, "/quit", ""},
             ConnectionEndRecord{"the bot disconnected"}, VerdictRecord{9, 9, 0, 0, "/quit", ""}})
        tally.take(r);
    EXPECT_EQ(tally.checksBegun(), 3);
    EXPECT_EQ(tally.checksPassed(), 1) << "a check ends once";
    EXPECT_EQ(tally.checksFailed(), 1);
    EXPECT_EQ(tally.checksUnended(), 1);
    ASSERT_EQ(tally.checks().size(), 3u);
    EXPECT_TRUE(tally.checks()[0].passed);
    EXPECT_FALSE(tally.checks()[1].ended);
    EXPECT_EQ(tally.verdict()->checks, 3) << "the first verdict is the one";
    EXPECT_TRUE(tally.connectedAtVerdict());
    EXPECT_FALSE(tally.connected());
}

} // namespace
} // namespace robotenv
