// A flood limit as a strict chat service keeps it: a bot that sends too fast
// fails the check, and with "drop" is cut off; one that keeps its pace passes.
#include "commands/script/script_dir.h"
#include "e2e/running.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace robotenv::e2e {
namespace {

using Lines = std::vector<std::string>;

struct FloodRun {
    std::string name;
    // The server's options after "--headless --port N"; the login script
    // begins with the limit, says "go", waits for the bot's fifth line, then
    // ends the limit and the scenario.
    std::vector<std::string> options;
    std::string limit;
    // Five lines at once, or one every 600 ms.
    bool atOnce;
    int status;
    bool cutOff;
    // The line the limit ends with: its start.
    std::string verdict;
};

void PrintTo(const FloodRun& run, std::ostream* out) {
    *out << run.name;
}

const FloodRun kRuns[] = {
    {"five lines at once fail the limit",
     {},
     "/flood 500 0 1000",
     true,
     1,
     false,
     "login.txt: flood limit \"500 0 1000\" -- \"three\" came "},
    {"five lines at once are cut off with drop",
     {},
     "/flood 500 0 1000 drop",
     true,
     1,
     true,
     "login.txt: flood limit \"500 0 1000 drop\" -- \"three\" came "},
    {"a line every 600 ms keeps to the limit",
     {},
     "/flood 500 0 1000 drop",
     false,
     0,
     false,
     "login.txt: flood limit \"500 0 1000 drop\" -- no line too early in "},
    {"the option limits every connection",
     {"--flood", "500 0 1000 drop"},
     "",
     true,
     1,
     true,
     "--flood: flood limit \"500 0 1000 drop\" -- \"three\" came "},
};

class Flood : public ::testing::TestWithParam<FloodRun> {};

TEST_P(Flood, EndsWithItsVerdict) {
    const FloodRun& run = GetParam();
    test::ScriptDir dir;
    // The bot speaks once the limit is in effect, when "go" comes.
    dir.write("login.txt", run.limit + "\n/i go\n/awaitline 10000 five\n/flood off\n/quit\n");
    std::vector<std::string> options = run.options;
    options.insert(options.end(), {"-script", "login.txt"});
    ServerProcess server(Args(0, options), dir.path.string());
    const int port = server.waitForChosenPort();
    server.waitUntilListening();
    BotClient bot;
    ASSERT_NO_FATAL_FAILURE(StartLogIn(bot, port));
    bot.readUntil("1018 INFO \"go\"\r\n");
    const Lines lines = {"one", "two", "three", "four", "five"};
    if (run.atOnce) {
        std::string chunk;
        for (const std::string& line : lines)
            chunk += line + "\r\n";
        bot.send(chunk);
    } else {
        for (const std::string& line : lines) {
            bot.send(line + "\r\n");
            std::this_thread::sleep_for(Ms{600});
        }
    }
    EXPECT_EQ(bot.waitClosed(Ms{15000}), true);
    EXPECT_EQ(server.waitExit(Ms{15000}), run.status);
    Lines log;
    while (auto line = server.readLine(Ms{200}))
        log.push_back(*line);
    const auto said = [&](const std::string& start) {
        return std::find_if(log.begin(), log.end(), [&](const std::string& line) {
                   return line.starts_with(start);
               }) != log.end();
    };
    EXPECT_TRUE(said(run.verdict)) << ::testing::PrintToString(log);
    EXPECT_EQ(said("Public Chat 1: <Tester> four"), !run.cutOff) << "nothing after the cut is read";
    EXPECT_EQ(said(run.options.empty() ? "login.txt: dropped the bot's connection"
                                       : "--flood: dropped the bot's connection"),
              run.cutOff);
}

INSTANTIATE_TEST_SUITE_P(Limits, Flood, ::testing::ValuesIn(kRuns), LettersAndDigits<FloodRun>);

TEST(FloodOption, ABadLimitIsAUsageError) {
    ServerProcess server({"--flood", "500 0"});
    EXPECT_EQ(server.waitExit(), 2);
    EXPECT_EQ(server.errorOutput(),
              "robotenv: option '--flood' needs BASE_MS BYTE_MS AHEAD_MS [drop], not '500 0': it "
              "takes BASE_MS BYTE_MS AHEAD_MS and, to cut the bot off, drop\n"
              "Try 'robotenv --help' for more information.\n");
}

} // namespace
} // namespace robotenv::e2e
