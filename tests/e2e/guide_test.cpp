// The user's guide, the README and the man page against the program: every
// example of the guide and the README is played against the headless server,
// and the options that --help lists are the options that the guide and the
// man page describe.
#include "commands/script/script_dir.h"
#include "e2e/doc_examples.h"
#include "e2e/harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

namespace robotenv::e2e {
namespace {

const std::filesystem::path kSource = ROBOTENV_SOURCE_DIR;
const std::filesystem::path kGuide = kSource / "docs" / "GUIDE.md";
const std::filesystem::path kManPage = kSource / "docs" / "robotenv.1";
const std::filesystem::path kReadme = kSource / "README.md";

std::string ReadText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

const std::vector<DocExample>& GuideExamples() {
    static const std::vector<DocExample> examples = ReadDocExamples(kGuide);
    return examples;
}

const std::vector<DocExample>& ReadmeExamples() {
    static const std::vector<DocExample> examples = ReadDocExamples(kReadme);
    return examples;
}

// A document's examples run with the files that the same document shows.
std::vector<DocExample> PlayedExamples() {
    std::vector<DocExample> played;
    for (const auto* examples : {&GuideExamples(), &ReadmeExamples()})
        for (DocExample ex : *examples)
            if (ex.kind != "file") {
                ex.name = ex.file.substr(0, ex.file.find('.')) + "_" + ex.name;
                played.push_back(ex);
            }
    return played;
}

class DocumentedExample : public ::testing::TestWithParam<DocExample> {};

TEST_P(DocumentedExample, ComesOutAsShown) {
    test::ScriptDir dir;
    WriteExampleFiles(GetParam().file == kReadme.filename() ? ReadmeExamples() : GuideExamples(),
                      dir.path);
    PlayExample(GetParam(), dir.path);
}

INSTANTIATE_TEST_SUITE_P(Docs, DocumentedExample, ::testing::ValuesIn(PlayedExamples()),
                         [](const ::testing::TestParamInfo<DocExample>& info) {
                             return info.param.name;
                         });

TEST(Guide, HasExamplesOfEveryKind) {
    std::set<std::string> kinds;
    for (const DocExample& ex : GuideExamples())
        kinds.insert(ex.kind);
    EXPECT_EQ(kinds, (std::set<std::string>{"command", "file", "scene", "session", "transcript"}));
}

// The examples in the last column of the tables after a marker line
// `marker`, in backticks.
std::vector<std::pair<int, std::string>> TableExamples(const std::string& marker) {
    std::vector<std::pair<int, std::string>> examples;
    std::istringstream guide(ReadText(kGuide));
    bool inTable = false;
    int number = 0;
    for (std::string line; std::getline(guide, line);) {
        ++number;
        if (line == marker) {
            inTable = true;
            continue;
        }
        inTable = inTable && line.rfind("|", 0) == 0;
        const std::size_t close = line.rfind('`');
        const std::size_t open = close == std::string::npos ? close : line.rfind('`', close - 1);
        if (inTable && open != std::string::npos && open != close)
            examples.emplace_back(number, line.substr(open + 1, close - open - 1));
    }
    return examples;
}

bool Contains(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The protocol lines the tables show are lines that the guide's examples
// show the bot getting.
TEST(Guide, TableLinesAreLinesTheBotGets) {
    const std::vector<std::string> got = LinesTheBotGets(GuideExamples());
    const auto examples = TableExamples("<!-- check: table-bot-gets -->");
    EXPECT_FALSE(examples.empty());
    for (const auto& [number, example] : examples)
        EXPECT_TRUE(Contains(got, example))
            << "GUIDE.md:" << number << ": no example shows the bot getting " << example;
}

// The script lines the tables show are lines of the scripts that the guide's
// examples run.
TEST(Guide, TableScriptLinesAreRun) {
    std::vector<std::string> scripts;
    for (const DocExample& ex : GuideExamples())
        if (ex.kind == "file")
            scripts.insert(scripts.end(), ex.lines.begin(), ex.lines.end());
    const auto examples = TableExamples("<!-- check: table-script-lines -->");
    EXPECT_FALSE(examples.empty());
    for (const auto& [number, example] : examples)
        EXPECT_TRUE(Contains(scripts, example))
            << "GUIDE.md:" << number << ": no script of the guide holds the line " << example;
}

// Option names as they stand at the start of the lines that describe them.
std::set<std::string> Options(const std::string& text, const std::regex& pattern) {
    std::set<std::string> names;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        std::smatch m;
        if (std::regex_search(line, m, pattern))
            names.insert(m[1]);
    }
    return names;
}

// The lines from `start` up to the first line that `end` matches, after at
// least one other line.
std::string Section(const std::string& text, const std::string& start, const std::regex& end) {
    std::istringstream in(text.substr(std::min(text.size(), text.find(start))));
    std::string section;
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line) && !(std::regex_search(line, end) && !section.empty()))
        section += line + "\n";
    return section;
}

TEST(Guide, HelpGuideAndManPageDescribeTheSameOptions) {
    ServerProcess help({"--help"});
    ASSERT_EQ(help.waitExit(), 0);
    std::string usage;
    while (auto line = help.readLine())
        usage += *line + "\n";

    const auto fromHelp = Options(usage, std::regex(R"(^ {2,6}(-{1,2}[a-z][a-z-]*))"));
    const auto fromGuide =
        Options(Section(ReadText(kGuide), "<!-- check: options -->", std::regex("^$")),
                std::regex(R"(^\| `(-{1,2}[a-z][a-z-]*))"));
    const std::string man = std::regex_replace(ReadText(kManPage), std::regex(R"(\\-)"), "-");
    const auto fromMan = Options(Section(man, ".SH OPTIONS", std::regex(R"(^\.SH )")),
                                 std::regex(R"(^\.BI? (-{1,2}[a-z][a-z-]*))"));

    EXPECT_TRUE(fromHelp.count("-script") == 1 && fromHelp.count("--port") == 1) << usage;
    EXPECT_EQ(fromGuide, fromHelp);
    EXPECT_EQ(fromMan, fromHelp);
}

} // namespace
} // namespace robotenv::e2e
