/*
 * Tests LineAssembler, which turns a script's text into the lines the interpreter runs. It ends
 * lines at LF or CR LF, applies backslash escapes, replaces $ variables through a caller's lookup,
 * leaves comment lines without values and splits long lines into pieces of kScriptLineSize
 * characters. Each call to next writes one line or piece into the caller's string and returns
 * false once the text is used up; lineNumber, cut and keptEscapes then describe the line just
 * returned. The lookup is called only as each variable is reached.
 */
#include "commands/script/line_assembly.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace robotenv::test {
namespace {

// The bot is TestBot in the channel Lobby, and three users are counted.
std::string Value(ScriptVariable variable) {
    // The switch covers every ScriptVariable, so the empty return is reached only for a value
    // outside the enum.
    switch (variable) {
    case ScriptVariable::Users:
        return "3";
    case ScriptVariable::Channel:
        return "Lobby";
    case ScriptVariable::BotName:
        return "TestBot";
    }
    return {};
}

std::vector<std::string> Assemble(std::string_view text,
                                  const LineAssembler::Lookup& lookup = Value) {
    LineAssembler assembler(text);
    std::vector<std::string> lines;
    std::string line;
    while (assembler.next(line, lookup))
        lines.push_back(line);
    return lines;
}

TEST(LineAssembly, WorkedExample) {
    // "$Users" shows that names match in any letter case, "$botnames" that trailing letters stay,
    // and "$nobody" that an unknown name loses only its dollar sign. The comment line shows that
    // it loses its dollar signs but gets no values.
    const std::string text = "/i Hello $botname, $Users users are in $channel\r\n"
                             "/i $botnames\r\n"
                             "/i $nobody\r\n"
                             "# note $users\r\n"
                             "/t Bob 10 last line without line end";
    EXPECT_EQ(Assemble(text), (std::vector<std::string>{
                                  "/i Hello TestBot, 3 users are in Lobby",
                                  "/i TestBots",
                                  "/i nobody",
                                  "# note users",
                                  "/t Bob 10 last line without line end",
                              }));
}

struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> lines;
};

TEST(LineAssembly, Rules) {
    // In "\\\\$users" the pair of backslashes yields one and the variable is still replaced,
    // giving \3; the zero-byte case is built with length 6 so that the text truly holds the zero,
    // and the assembler stops there, dropping "c".
    const Case cases[] = {
        {"a last line without LF runs too", "a\nb", {"a", "b"}},
        {"CR LF and LF end lines alike", "a\r\nb\n", {"a", "b"}},
        {"a CR inside a line is removed", "a\rb\n", {"ab"}},
        {"empty lines are lines", "\n\r\n", {"", ""}},
        {"an escaped dollar sign starts no variable", "\\$users\n", {"$users"}},
        {"two backslashes give one", "\\\\$users\n", {"\\3"}},
        {"an escaped CR stays, the LF ends the line", "x\\\r\n", {"x\r"}},
        {"an escaped LF joins the next line", "x\\\ny\n", {"x\ny"}},
        {"an escaped number sign is plain", "/i \\#1\n", {"/i #1"}},
        {"names in any letter case", "$USERS $ChAnNeL\n", {"3 Lobby"}},
        {"letters behind a name stay", "$userslist\n", {"3list"}},
        {"a partial name is no variable", "$use\n", {"use"}},
        {"an unknown name drops the dollar sign", "$nobody $\n", {"nobody "}},
        {"a dollar sign at the end of the text", "x$", {"x"}},
        {"a comment line gets no values", "# $users $$channel\n", {"# users channel"}},
        {"a number sign later in the line is no comment", "/i #$users\n", {"/i #3"}},
        {"a leading variable makes a raw line", "$users users\n", {"3 users"}},
        {"a zero byte ends the text", std::string("a\nb\0c\n", 6), {"a", "b"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Assemble(c.text), c.lines) << c.what;
}

// What a pattern gets is the regular expression as written, but for the
// script's own escapes; every other line drops the backslash.
TEST(LineAssembly, APatternCheckKeepsTheBackslashesThatAreNoScriptEscape) {
    struct PatternCase {
        const char* what;
        std::string text;
        std::string line;
        std::string kept;
    };
    // keptEscapes gathers the characters after backslashes kept for a pattern, so \d \( \. \) keep
    // their backslashes in the line and report "d(.)"; escapes of dollar sign, backslash and blank
    // are still read as script escapes and report nothing.
    const PatternCase cases[] = {
        {"a class, a group and a dot", "/awaitre 500 ^rolled \\d \\(\\.\\)\n",
         "/awaitre 500 ^rolled \\d \\(\\.\\)", "d(.)"},
        {"the script's escapes are read as ever",
         "/awaitre 500 a\\$ b\\\\d c\\ \\$botname\n", "/awaitre 500 a$ b\\d c $botname", ""},
        {"the command word in any letter case", "/AwaitRE 500 \\w+\n", "/AwaitRE 500 \\w+", "w"},
        {"no blank yet: the word itself", "/awaitre\\d 500 x\n", "/awaitred 500 x", ""},
        {"a kept backslash at the limit ends the piece",
         "/awaitre 500 " + std::string(kScriptLineSize - 14, 'a') + "\\d\n",
         "/awaitre 500 " + std::string(kScriptLineSize - 14, 'a') + "\\", "d"},
    };
    for (const PatternCase& c : cases) {
        LineAssembler assembler(c.text);
        std::string line;
        ASSERT_TRUE(assembler.next(line, Value)) << c.what;
        EXPECT_EQ(line, c.line) << c.what;
        EXPECT_EQ(assembler.keptEscapes(), c.kept) << c.what;
    }
    // Only /awaitre keeps backslashes; /await and /awaitline drop them like any other line.
    EXPECT_EQ(Assemble("/await 500 \\d\n/awaitline 500 \\d\n/i \\d\n"),
              (std::vector<std::string>{"/await 500 d", "/awaitline 500 d", "/i d"}));
}

TEST(LineAssembly, EscapesAtTheEndOfTheText) {
    // A backslash with nothing after it yields no character, so a text of one backslash gives no
    // line at all.
    const Case cases[] = {
        {"a lone backslash", "\\", {}},
        {"a backslash after a complete line", "abc\n\\", {"abc"}},
        {"an escaped character in an unterminated line", "abc\n\\n", {"abc", "n"}},
        {"an escaped LF as the last characters", "abc\\\n", {"abc\n"}},
        {"an escaped backslash before the last LF", "abc\\\\\n", {"abc\\"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Assemble(c.text), c.lines) << c.what;
}

TEST(LineAssembly, EachLineKnowsTheFileLineItBeganOn) {
    const std::string long300(300, 'a');
    const std::string text = "one\r\n\ntwo\\\nstill two\n" + long300 + "\nlast";
    LineAssembler assembler(text);
    std::vector<std::pair<int, bool>> seen;
    std::string line;
    while (assembler.next(line, Value))
        seen.emplace_back(assembler.lineNumber(), assembler.cut());
    EXPECT_EQ(seen, (std::vector<std::pair<int, bool>>{
                        {1, false}, {2, false}, {3, false}, {5, true}, {5, false}, {6, false}}));
}

TEST(LineAssembly, LongLinesAreExecutedInPieces) {
    const std::string full(kScriptLineSize, 'a');
    // A line ending right at the limit yields no empty extra piece, even with CR LF. In the value
    // case, 254 characters leave room for 2, so "Lobby" is cut to "Lo" and the rest is dropped
    // rather than starting a new piece, unlike plain characters, escapes and variables that meet a
    // full line.
    const Case cases[] = {
        {"300 characters", std::string(300, 'a') + "\n", {full, std::string(44, 'a')}},
        {"exactly 256 characters", full + "\n", {full}},
        {"exactly 256 characters and CR LF", full + "\r\n", {full}},
        {"512 characters", full + full + "\n", {full, full}},
        {"the character that meets the full line begins the next piece",
         full + "xyz\n",
         {full, "xyz"}},
        {"an escape that meets the full line", full + "\\$x\n", {full, "$x"}},
        {"a variable that meets the full line", full + "$users\n", {full, "3"}},
        {"a value is cut at the limit",
         std::string(254, 'a') + "$channel\n",
         {std::string(254, 'a') + "Lo"}},
        {"a full unterminated line runs", full, {full}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Assemble(c.text), c.lines) << c.what;
}

TEST(LineAssembly, VariablesAreLookedUpWhenReached) {
    // Each lookup returns how many came before it: the first line gives "0 1", the comment line
    // asks for none so the count stays 2, and the last line gets "2".
    int lookups = 0;
    auto counting = [&](ScriptVariable) { return std::to_string(lookups++); };
    LineAssembler assembler("$users $users\n# $users\n$users\n");
    std::string line;
    ASSERT_TRUE(assembler.next(line, counting));
    EXPECT_EQ(line, "0 1");
    ASSERT_TRUE(assembler.next(line, counting));
    EXPECT_EQ(lookups, 2);
    ASSERT_TRUE(assembler.next(line, counting));
    EXPECT_EQ(line, "2");
}

} // namespace
} // namespace robotenv::test
