// The ready scripts in examples/ run against the headless server without a
// single error line, and the scripts they chain to are all reached. The bot
// answers "!ping" with "pong", as examples/ping_bot.py does, so that a
// scenario that awaits it ends with the verdict 0. The guide's scenario of a
// bot that reconnects runs against examples/ping_bot.py itself.
#include "commands/script/script_dir.h"
#include "e2e/doc_examples.h"
#include "e2e/running.h"
#include "e2e/suite_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <set>

namespace robotenv::e2e {
namespace {

const std::filesystem::path kExamples = std::filesystem::path(ROBOTENV_SOURCE_DIR) / "examples";
// The examples pause for two seconds at most; a longer silence is their end.
constexpr Ms kSilence{3000};
constexpr Ms kLongest{60000};
const char* const kErrorMarks[] = {"malformed",      "unrecognized", "Unable to", "unable to",
                                   "not found",      "not in list",  "WARNING",   "incomplete",
                                   "does not exist", "-- timed out"};

// The scripts a user starts: those at the top of examples/. The ones below it
// are started by them.
std::vector<std::string> Scenarios() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(kExamples))
        if (entry.path().extension() == ".txt")
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The scripts in the folder named like the scenario, which it chains to.
std::set<std::string> ChainedScripts(const std::string& scenario) {
    const std::filesystem::path folder = kExamples / scenario.substr(0, scenario.rfind('.'));
    std::set<std::string> names;
    if (std::filesystem::is_directory(folder))
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
            if (entry.path().extension() == ".txt")
                names.insert(std::filesystem::relative(entry.path(), kExamples).string());
    return names;
}

// What one scenario left in the event log, from the bot's login on.
std::vector<std::string> RunScenario(const std::string& scenario) {
    ServerProcess server({"--headless", "--port", "0", "-script", scenario}, kExamples.string());
    const int port = server.waitForChosenPort();
    server.waitUntilListening();
    BotClient bot;
    EXPECT_TRUE(bot.connect(port));
    bot.readUntil("]");
    bot.send("\x03\x04");
    bot.readUntil("Username:");
    bot.send("mybot\r\n");
    bot.readUntil("Password:");
    bot.send("secret\r\n");
    std::vector<std::string> log;
    const auto deadline = std::chrono::steady_clock::now() + kLongest;
    while (std::chrono::steady_clock::now() < deadline) {
        auto line = server.readLine(kSilence);
        if (!line)
            break;
        log.push_back(*line);
        if (line->ends_with("> !ping"))
            bot.send("pong\r\n");
    }
    if (!log.empty() && log.back().starts_with("Scenario finished: ")) {
        // The scenario ended the server with /quit, whose status is the verdict.
        EXPECT_EQ(server.waitExit(), 0);
    } else {
        bot.readFor(Ms{100});
        bot.send("/time\r\n");
        const std::string time = "1018 INFO \"Current system time: none\"\r\n";
        EXPECT_EQ(bot.readUntil(time), time) << "the bot is still served";
    }
    EXPECT_EQ(server.errorOutput(), "");
    return log;
}

class Example : public ::testing::TestWithParam<std::string> {};

TEST_P(Example, RunsWithoutAnErrorLineAndReachesTheScriptsItChains) {
    const std::vector<std::string> log = RunScenario(GetParam());
    ASSERT_FALSE(log.empty());
    EXPECT_NE(std::find(log.begin(), log.end(), "mybot joined channel: Public Chat 1"), log.end());
    std::set<std::string> loaded;
    const std::string loading = ": loading script ";
    for (const std::string& line : log) {
        for (const char* mark : kErrorMarks)
            EXPECT_EQ(line.find(mark), std::string::npos) << line;
        if (auto at = line.find(loading); at != std::string::npos)
            loaded.insert(line.substr(at + loading.size(),
                                      line.find(" and terminating") - at - loading.size()));
    }
    EXPECT_EQ(loaded, ChainedScripts(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Examples, Example, ::testing::ValuesIn(Scenarios()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param.substr(0, info.param.find('.'));
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// examples/ping_bot.py against the server on `port`, its output dropped;
// ended when the test is done with it.
class PingBot : public BackgroundProcess {
  public:
    explicit PingBot(int port)
        : BackgroundProcess({"python3", (kExamples / "ping_bot.py").string(), "127.0.0.1",
                             std::to_string(port)}) {}
};

// The ping bot answers over a faulty network and keeps to the flood limit.
TEST(NetworkExample, PassesAgainstThePingBot) {
    ServerProcess server(
        {"--headless", "--port", "0", "--deadline", "60", "-script", "network-faults.txt"},
        kExamples.string());
    const int port = server.waitForChosenPort();
    server.waitUntilListening();
    PingBot bot(port);
    ASSERT_TRUE(bot.started());
    std::vector<std::string> log;
    std::optional<int> status;
    for (auto end = std::chrono::steady_clock::now() + Ms{70000};
         !status && std::chrono::steady_clock::now() < end;) {
        for (std::string& line : server.takeLines())
            log.push_back(std::move(line));
        status = server.waitExit(Ms{50});
    }
    while (auto line = server.readLine(Ms{500}))
        log.push_back(*line);
    EXPECT_EQ(status, 0) << ::testing::PrintToString(log);
    EXPECT_NE(std::find_if(log.begin(), log.end(),
                           [](const std::string& line) {
                               return line.starts_with("network-faults.txt: flood limit \"2000 0 "
                                                       "10000\" -- no line too early in ");
                           }),
              log.end());
}

// The guide's reconnect.txt as a scenario, with whatever bot the test runs;
// the server's whole log and its exit status.
struct ScenarioRun {
    std::vector<std::string> log;
    std::optional<int> status;
};

class GuideReconnect : public ::testing::Test {
  protected:
    GuideReconnect()
        : port(FreePort()), server({"--headless", "--port", std::to_string(port), "--deadline",
                                    "60", "--scenario", "reconnect.txt"},
                                   Written(dir)) {}

    static std::string Written(const test::ScriptDir& dir) {
        const auto guide = std::filesystem::path(ROBOTENV_SOURCE_DIR) / "docs" / "GUIDE.md";
        WriteExampleFiles(ReadDocExamples(guide), dir.path);
        return dir.path.string();
    }

    // Until the server ends, within the deadline it was given.
    ScenarioRun finish(BotClient* bot = nullptr) {
        ScenarioRun run;
        for (auto end = std::chrono::steady_clock::now() + Ms{70000};
             !run.status && std::chrono::steady_clock::now() < end;) {
            if (bot != nullptr)
                bot->readFor(Ms{10});
            for (std::string& line : server.takeLines())
                run.log.push_back(std::move(line));
            run.status = server.waitExit(Ms{50});
        }
        while (auto line = server.readLine(Ms{500}))
            run.log.push_back(*line);
        return run;
    }

    static bool Has(const std::vector<std::string>& log, const std::string& start) {
        return std::any_of(log.begin(), log.end(),
                           [&](const std::string& line) { return line.starts_with(start); });
    }

    test::ScriptDir dir;
    int port;
    ServerProcess server;
};

TEST_F(GuideReconnect, PassesAgainstThePingBot) {
    server.waitUntilListening();
    PingBot bot(port);
    ASSERT_TRUE(bot.started());
    const ScenarioRun run = finish();
    EXPECT_EQ(run.status, 0) << ::testing::PrintToString(run.log);
    EXPECT_TRUE(Has(run.log, "reconnect.txt: dropped the bot's connection"));
    EXPECT_EQ(std::count_if(run.log.begin(), run.log.end(),
                            [](const std::string& line) {
                                return line.starts_with(
                                    "reconnect.txt: awaited login -- pingbot logged in after ");
                            }),
              2);
    EXPECT_TRUE(Has(run.log, "Scenario finished: 6 checks, 6 passed, 0 failed, 0 script errors"));
}

TEST_F(GuideReconnect, FailsWhenTheBotDoesNotComeBack) {
    server.waitUntilListening();
    BotClient bot;
    ASSERT_NO_FATAL_FAILURE(StartLogIn(bot, port));
    ASSERT_NE(bot.readUntil("\"!ping\"", Ms{20000}).find("!ping"), std::string::npos);
    bot.send("pong\r\n");
    const ScenarioRun run = finish(&bot);
    EXPECT_EQ(run.status, 1) << ::testing::PrintToString(run.log);
    EXPECT_TRUE(Has(run.log, "reconnect.txt: awaited login -- timed out after 10000 ms"));
    EXPECT_TRUE(Has(run.log, "Scenario finished: 6 checks, 4 passed, 2 failed, 2 script errors"));
}

} // namespace
} // namespace robotenv::e2e
