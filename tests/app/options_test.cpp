/*
 * Tests how options are read from the program's arguments. ReadCommandLine finds -debug and
 * -script in one command line string, and RebuildCommandLine joins words back into such a string.
 * ParseOptions takes out and checks the two-dash options, then reads what is left as a command
 * line. Each case gives its input and the Options, action, error text or ignored words expected
 * back, and the parameterised suites print their cases through PrintTo so a failure names its
 * input.
 */
#include "app/options.h"

#include <gtest/gtest.h>

#include <ostream>

namespace robotenv {
namespace {

// One command line with the debug level and login script name that ReadCommandLine must find in
// it; an empty script means none.
struct CommandLineCase {
    const char* line;
    int debug;
    const char* script;
};

void PrintTo(const CommandLineCase& c, std::ostream* os) {
    *os << '"' << c.line << '"';
}

class CommandLine : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLine, FindsDebugAndScript) {
    const CommandLineCase& c = GetParam();
    Options o;
    // ReadCommandLine fills the Options it is handed; a fresh Options starts with debug 0 and no
    // login script, as the defaults test below shows.
    ReadCommandLine(c.line, o);
    EXPECT_EQ(o.debug, c.debug);
    EXPECT_EQ(o.loginScript, c.script);
}

// The cases show these rules. -debug counts anywhere inside a word, as in "please-debugme" and
// "x-debug.txt". The name after -script is the next word after any blanks, and after the rest of a
// glued word. Quotes keep spaces, and an unclosed quote runs to the end. An empty or missing name
// gives none, and only the first -script counts.
INSTANTIATE_TEST_SUITE_P(
    Options, CommandLine,
    ::testing::Values(CommandLineCase{"", 0, ""}, CommandLineCase{"-debug", 1, ""},
                      CommandLineCase{"please-debugme", 1, ""},
                      CommandLineCase{"-script login.txt", 0, "login.txt"},
                      CommandLineCase{"-script   login.txt rest", 0, "login.txt"},
                      CommandLineCase{"-script \"my login.txt\" -debug", 1, "my login.txt"},
                      CommandLineCase{"-script \"open ended name", 0, "open ended name"},
                      CommandLineCase{"-script \"\"", 0, ""}, CommandLineCase{"-script", 0, ""},
                      CommandLineCase{"-script   ", 0, ""},
                      CommandLineCase{"-scriptGLUED other.txt", 0, "other.txt"},
                      CommandLineCase{"-script x-debug.txt", 1, "x-debug.txt"},
                      CommandLineCase{"-script a.txt -script b.txt", 0, "a.txt"},
                      CommandLineCase{"x-script a.txt", 0, "a.txt"}));

// An empty list gives an empty string; quotes go only around words holding a space, so "my
// login.txt" stays one name when the string is read again.
TEST(RebuildCommandLine, JoinsWithSingleSpacesAndQuotesWordsWithSpaces) {
    EXPECT_EQ(RebuildCommandLine({}), "");
    EXPECT_EQ(RebuildCommandLine({"-debug", "-script", "a.txt"}), "-debug -script a.txt");
    EXPECT_EQ(RebuildCommandLine({"-script", "my login.txt"}), "-script \"my login.txt\"");
}

// Defaults: port 6112, anti-idle every 120 seconds, not headless, no debug and no login script.
TEST(ParseOptions, DefaultsWithoutArguments) {
    ParsedOptions p = ParseOptions({});
    EXPECT_EQ(p.action, OptionsAction::Run);
    EXPECT_FALSE(p.options.headless);
    EXPECT_EQ(p.options.port, 6112);
    EXPECT_EQ(p.options.antiIdleSeconds, 120);
    EXPECT_EQ(p.options.debug, 0);
    EXPECT_EQ(p.options.loginScript, "");
}

// The two-dash options, in "--name value" or "--name=value" form, are taken out first; the
// single-dash words left are read as a command line, so "my login.txt" must come through as one
// quoted word.
TEST(ParseOptions, OwnOptionsAreTakenOutBeforeTheCommandLineIsRead) {
    ParsedOptions p = ParseOptions(
        {"-script", "my login.txt", "--port", "7000", "--headless", "--anti-idle=5", "-debug"});
    ASSERT_EQ(p.action, OptionsAction::Run) << p.error;
    EXPECT_TRUE(p.options.headless);
    EXPECT_EQ(p.options.port, 7000);
    EXPECT_EQ(p.options.antiIdleSeconds, 5);
    EXPECT_EQ(p.options.debug, 1);
    EXPECT_EQ(p.options.loginScript, "my login.txt");
}

TEST(ParseOptions, TimestampsAreAFlag) {
    EXPECT_TRUE(ParseOptions({"--timestamps"}).options.timestamps);
    EXPECT_FALSE(ParseOptions({}).options.timestamps);
}

TEST(ParseOptions, TheLoginsOptions) {
    ParsedOptions p =
        ParseOptions({"--list-bot", "--welcome", "motd.txt", "--refuse-logins=2"});
    ASSERT_EQ(p.action, OptionsAction::Run) << p.error;
    EXPECT_TRUE(p.options.listBot);
    EXPECT_EQ(p.options.welcome, "motd.txt");
    EXPECT_EQ(p.options.refuseLogins, 2);
    const Options none = ParseOptions({}).options;
    EXPECT_FALSE(none.listBot);
    EXPECT_EQ(none.welcome, "");
    EXPECT_EQ(none.refuseLogins, 0);
}

// Port 0 is accepted, while the bad cases below refuse -1 and 65536.
TEST(ParseOptions, PortZeroLeavesThePortToTheSystem) {
    ParsedOptions p = ParseOptions({"--headless", "--port", "0"});
    ASSERT_EQ(p.action, OptionsAction::Run) << p.error;
    EXPECT_EQ(p.options.port, 0);
}

// Help answers to --help, -h, -help and -?; version answers to --version and -version. Either wins
// over valid options given beside it.
TEST(ParseOptions, HelpAndVersion) {
    struct Case {
        std::vector<std::string> args;
        OptionsAction action;
    } cases[] = {
        {{"--help"}, OptionsAction::Help},
        {{"-debug", "--version"}, OptionsAction::Version},
        {{"-h"}, OptionsAction::Help},
        {{"-help"}, OptionsAction::Help},
        {{"-?"}, OptionsAction::Help},
        {{"--port", "7000", "-version"}, OptionsAction::Version},
        // Only the whole word counts; other single-dash words are still ignored.
        {{"-hh", "-helpme", "-versions", "-x"}, OptionsAction::Run},
    };
    // The last argument is streamed as a label so a failing case can be told apart.
    for (const Case& c : cases)
        EXPECT_EQ(ParseOptions(c.args).action, c.action) << c.args.back();
}

// Arguments that ParseOptions must refuse, with a piece of text its error has to contain.
struct BadCase {
    std::vector<std::string> args;
    const char* mentions;
};

void PrintTo(const BadCase& c, std::ostream* os) {
    for (const std::string& a : c.args)
        *os << a << ' ';
}

class BadOptions : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadOptions, AreRefusedWithAMessage) {
    ParsedOptions p = ParseOptions(GetParam().args);
    EXPECT_EQ(p.action, OptionsAction::Invalid);
    EXPECT_NE(p.error.find(GetParam().mentions), std::string::npos) << p.error;
}

// The cases refuse these values: a port outside 0 to 65535 or with trailing letters; an anti-idle
// of 0, -3 or 2147484; an empty "=value"; and a value attached to a flag such as --headless. An
// option given twice is refused whichever spelling each use takes.
INSTANTIATE_TEST_SUITE_P(
    Options, BadOptions,
    ::testing::Values(BadCase{{"--bogus"}, "--bogus"}, BadCase{{"--port"}, "--port"},
                      BadCase{{"--port", "-1"}, "'-1'"}, BadCase{{"--port", "65536"}, "65536"},
                      BadCase{{"--port", "12x"}, "12x"}, BadCase{{"--port="}, "--port"},
                      BadCase{{"--anti-idle", "0"}, "--anti-idle"},
                      BadCase{{"--anti-idle", "-3"}, "-3"},
                      BadCase{{"--anti-idle", "2147484"}, "2147484"},
                      BadCase{{"--headless=yes"}, "--headless"},
                      // A login script named by nothing, or two of one value.
                      BadCase{{"-script", ""}, "'-script' needs a file name"},
                      BadCase{{"-script"}, "'-script' needs a file name"},
                      BadCase{{"-script", "a.txt", "-script", "b.txt"}, "'-script' is given twice"},
                      BadCase{{"--scenario", "a.txt", "--scenario", "b.txt"},
                              "'--scenario' is given twice"},
                      BadCase{{"--port=7000", "--port", "7001"}, "'--port' is given twice"},
                      BadCase{{"--scenario="}, "--scenario"},
                      BadCase{{"--list-bot=yes"}, "--list-bot"},
                      BadCase{{"--timestamps=on"}, "--timestamps"},
                      BadCase{{"--refuse-logins", "-1"}, "'-1'"},
                      BadCase{{"--welcome="}, "--welcome"},
                      // One file for an input and an output, or for two outputs,
                      // however it is named.
                      BadCase{{"--scenario", "same.txt", "--record", "same.txt"},
                              "options '--scenario' and '--record' name the same file"},
                      BadCase{{"-script", "./same.txt", "--transcript", "same.txt"},
                              "'-script' and '--transcript'"},
                      BadCase{{"--junit", "out/../same.xml", "--record", "same.xml"},
                              "'--junit' and '--record'"},
                      BadCase{{"--welcome", "same.txt", "--transcript", "same.txt"},
                              "'--transcript' and '--welcome'"}));

// One file read by two inputs is allowed. Only an input and an output, or two outputs, clash, and
// paths are compared after "./" and ".." are resolved, as "./same.txt" and "out/../same.xml" show
// above.
TEST(ParseOptions, OneFileForTwoInputsOrForDifferentNamesIsNoClash) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--scenario", "same.txt", "-script", "same.txt"},
          std::vector<std::string>{"--scenario", "a.txt", "--record", "b.txt", "--junit", "c.xml",
                                   "--transcript", "d.log"}})
        EXPECT_EQ(ParseOptions(args).action, OptionsAction::Run) << ParseOptions(args).error;
}

// A single-dash spelling of a two-dash option, such as -junit or -scenario=s.txt, sets nothing;
// ParseOptions lists it in ignoredOptions in the order given.
TEST(ParseOptions, OneDashWordsNamingTwoDashOptionsAreIgnoredAndNoted) {
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> noted;
    };
    const Case cases[] = {
        {{"-deadline", "3", "-junit", "out.xml", "--scenario", "s.txt"}, {"-deadline", "-junit"}},
        {{"-scenario=s.txt", "-check", "-headless"}, {"-scenario=s.txt", "-check", "-headless"}},
        // The command line's own words, and words close to an option, are not.
        {{"-debug", "-script", "a.txt", "-dead", "deadline", "-j"}, {}},
    };
    for (const Case& c : cases) {
        const ParsedOptions p = ParseOptions(c.args);
        ASSERT_EQ(p.action, OptionsAction::Run) << p.error;
        // Besides being listed, such words leave deadlineSeconds and junit at their defaults of 0
        // and empty.
        EXPECT_EQ(p.ignoredOptions, c.noted) << c.args.front();
        EXPECT_EQ(p.options.deadlineSeconds, 0);
        EXPECT_EQ(p.options.junit, "");
    }
    // With --check they are files to check.
    EXPECT_EQ(ParseOptions({"--check", "-junit"}).ignoredOptions, std::vector<std::string>{});
}

} // namespace
} // namespace robotenv
