/*
 * Tests NameFilter. Parse reads an expression of words joined by and, or, not and parentheses, and
 * matches tests it against scenario names. On a bad expression, Parse gives an error with the
 * column where it went wrong.
 */
#include "app/suite/name_filter.h"

#include <gtest/gtest.h>

namespace robotenv {
namespace {

TEST(NameFilter, MatchesWordsInAnyCaseJoinedAsWritten) {
    struct Case {
        const char* expression;
        const char* name;
        bool matches;
    };
    // A word matches when it appears anywhere in the name, ignoring case, so "login" matches
    // "suite/login_ping.txt".
    const Case cases[] = {
        {"PING", "suite/ping.txt", true},
        {"suite/Ping.TXT", "suite/ping.txt", true},
        {"pong", "suite/ping.txt", false},
        {"ping and login", "suite/login_ping.txt", true},
        {"ping and login", "suite/ping.txt", false},
        {"ping or login", "suite/login.txt", true},
        {"not ping", "suite/ping.txt", false},
        {"not ping", "suite/login.txt", true},
        {"not not ping", "suite/ping.txt", true},
        // "and" binds closer than "or".
        {"a or b and c", "a.txt", true},
        {"(a or b) and c", "a.txt", false},
        {"(a or b) and c", "bc.txt", true},
        {"q or y and not z", "y_z.txt", false},
        {"((ping))", "ping.txt", true},
        {"login and not (slow or flood)", "login_flood.txt", false},
        {"login and not (slow or flood)", "login.txt", true},
        // Parentheses end a word; blanks of any kind part words.
        {"(ping)and\tlogin", "ping", false},
        {"(ping)or(pong)", "pong", true},
        // Only the lower-case words join: "AND" is a word of its own.
        {"AND", "band.txt", true},
    };
    for (const Case& c : cases) {
        std::string error;
        const std::optional<NameFilter> filter = NameFilter::Parse(c.expression, error);
        ASSERT_TRUE(filter) << c.expression << ": " << error;
        EXPECT_EQ(filter->matches(c.name), c.matches) << c.expression << " on " << c.name;
        // text() returns the expression exactly as written.
        EXPECT_EQ(filter->text(), c.expression);
    }
    // A default-made filter matches any name.
    EXPECT_TRUE(NameFilter().matches("anything"));
}

TEST(NameFilter, SaysWhereAnExpressionGoesWrong) {
    struct Case {
        std::string expression;
        const char* error;
    };
    // Columns count from 1 and the end sits one past the last character, so "a and" ends at column
    // 6 and "not" at column 4.
    const Case cases[] = {
        {"", "an expression is empty"},
        {"  ", "an expression is empty"},
        {"a and", "expected a word, 'not' or '(' at column 6, found the end"},
        {"and a", "expected a word, 'not' or '(' at column 1, found 'and'"},
        {"a b", "expected 'and', 'or' or the end at column 3, found 'b'"},
        {"(a or b", "expected ')' at column 8, found the end"},
        {"x(ping)", "expected 'and', 'or' or the end at column 2, found '('"},
        {"a AND b", "expected 'and', 'or' or the end at column 3, found 'AND'"},
        {"a)", "expected 'and', 'or' or the end at column 2, found ')'"},
        {"()", "expected a word, 'not' or '(' at column 2, found ')'"},
        {"not", "expected a word, 'not' or '(' at column 4, found the end"},
        {std::string(101, '(') + "a" + std::string(101, ')'),
         "expected at most 100 levels of 'not' and '(' at column 101, found '('"},
    };
    // Parse returns no filter on error and puts the message in the string it is handed. With 101
    // opening parentheses, the 101st, at column 101, passes the limit of 100 levels.
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(NameFilter::Parse(c.expression, error)) << c.expression;
        EXPECT_EQ(error, c.error) << c.expression;
    }
}

} // namespace
} // namespace robotenv
