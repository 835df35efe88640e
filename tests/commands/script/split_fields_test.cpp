/*
 * Checks that SplitFields cuts a writable text at single spaces into at most `count` fields, with
 * the last field taking the rest of the text. Fields the text does not reach stay null, and the
 * return value counts the fields it set.
 */
#include "commands/script/user_events.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace robotenv::test {
namespace {

using Fields = std::vector<std::optional<std::string>>;

TEST(SplitFields, CutsAtSpaces) {
    struct Case {
        std::string text;
        int count;
        Fields fields;
    };
    const Case cases[] = {
        {"Alice", 3, {"Alice", std::nullopt, std::nullopt}},
        {"Alice 0", 3, {"Alice", "0", std::nullopt}},
        {"Alice 0 hi there", 3, {"Alice", "0", "hi there"}},
        {"Bob 12 extra", 2, {"Bob", "12 extra"}},
        {"a  b", 3, {"a", "", "b"}},
        {"a b ", 3, {"a", "b", ""}},
        {"", 2, {"", std::nullopt}},
        {"Alice 0 CHAT", 5, {"Alice", "0", "CHAT", std::nullopt, std::nullopt}},
        {"Alice 0 CHAT x y z", 5, {"Alice", "0", "CHAT", "x", "y z"}},
    };
    for (const Case& c : cases) {
        // SplitFields writes into the buffer it is given, so each case splits its own copy.
        std::string text = c.text;
        // Zeroed so that fields SplitFields does not set read as null; five is the largest count
        // among the cases.
        char* fields[5] = {};
        const int found = SplitFields(text.data(), fields, c.count);
        Fields got;
        for (int k = 0; k < c.count; ++k)
            got.push_back(fields[k] != nullptr ? std::optional<std::string>(fields[k])
                                               : std::nullopt);
        EXPECT_EQ(got, c.fields) << c.text;
        int present = 0;
        for (const auto& f : c.fields)
            present += f.has_value() ? 1 : 0;
        // For example, "Alice 0" with a count of 3 sets two fields and leaves the third null, so
        // two are found.
        EXPECT_EQ(found, present) << c.text;
    }
}

} // namespace
} // namespace robotenv::test
