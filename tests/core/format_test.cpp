/*
 * Checks the text helpers: cutting UTF-8 at a byte limit, sharing room among texts of several
 * lengths, quoting and showing texts with escapes, and comparing without regard to ASCII case.
 */
#include "core/format.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace robotenv {
namespace {

// A character that does not fit is dropped whole, so two three-byte euro signs cut at 5 or at 4
// keep 3 bytes.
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

// The share is the largest cap whose capped lengths fit the room: with {10, 100, 300} and 210, the
// 10 is kept and 200 is left for two texts, so each gets 100.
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

// Quoted always adds quotes and escapes; Shown leaves a text as it is unless a space at either
// end, a control byte or a leading quote would hide what it holds.
TEST(QuotedAndShown, WhatWouldNotShowAsWrittenIsEscaped) {
    struct Case {
        std::string text;
        std::string quoted;
        std::string shown;
    };
    const Case cases[] = {
        {"pong", "\"pong\"", "pong"},
        {"pong ", "\"pong \"", "\"pong \""},
        {" pong", "\" pong\"", "\" pong\""},
        {"a\tb\r\n", "\"a\\tb\\r\\n\"", "\"a\\tb\\r\\n\""},
        {std::string("\x01\x7f\0", 3), "\"\\x01\\x7F\\x00\"", "\"\\x01\\x7F\\x00\""},
        {"say \"hi\" \\o/", "\"say \\\"hi\\\" \\\\o/\"", "say \"hi\" \\o/"},
        {"\"quoted\"", "\"\\\"quoted\\\"\"", "\"\\\"quoted\\\"\""},
        {"", "\"\"", ""},
        {"caf\xc3\xa9", "\"caf\xc3\xa9\"", "caf\xc3\xa9"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Quoted(c.text), c.quoted) << c.text;
        EXPECT_EQ(Shown(c.text), c.shown) << c.text;
    }
}

// Non-letters 0x20 apart and bytes above ASCII are not folded; equal texts in any case are not
// less than each other.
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
