// A suite under load: forty scenarios eight at a time, each run twenty times,
// against the example bot. Every run passes, and each server served its own
// bot alone: the bot was told its server's port, and its server's log and
// transcript show that one bot and nothing of another.
#include "e2e/suite_run.h"
#include "support/gcc12_restrict.h"

#include "commands/script/script_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace robotenv::e2e {
namespace {

// 40 scenarios run 20 times each make 800 runs, the count the summary's last line must give.
constexpr int kScenarios = 40;
constexpr int kRounds = 20;

// Reads the whole file; one that cannot be opened reads as empty, which the checks below then show
// as a mismatch.
std::string Read(const std::filesystem::path& file) {
    std::ifstream in(file);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// Counts occurrences that do not overlap, as the search resumes after each match: "aaaa" holds
// "aa" twice.
int Count(const std::string& text, const std::string& piece) {
    int n = 0;
    for (std::size_t at = 0; (at = text.find(piece, at)) != std::string::npos; at += piece.size())
        ++n;
    return n;
}

// The transcript's lines from the bot, without their times.
std::vector<std::string> FromBot(const std::string& transcript) {
    std::vector<std::string> lines;
    for (std::size_t start = 0, end; (end = transcript.find('\n', start)) != std::string::npos;
         start = end + 1) {
        const std::string line = transcript.substr(start, end - start);
        if (const std::size_t at = line.find(" < "); at != std::string::npos)
            lines.push_back(line.substr(at + 3));
    }
    return lines;
}

TEST(FaultSuite, FortyScenariosEightAtATimeEachServeTheirOwnBotAlone) {
    test::ScriptDir dir;
    for (int i = 0; i < kScenarios; ++i)
        dir.write("s" + std::to_string(100 + i) + ".txt",
                  "/awaitlogin 20000\n/j Alice 0 CHAT\n/t Alice 0 !ping\n/await 20000 pong\n"
                  "/quit\n");
    // The shell prints the port it was given before exec'ing the bot, so the bot's saved output
    // can be matched against the port its server listened on.
    const std::string bot = "echo port $ROBOTENV_PORT; exec python3 " +
                            std::string(ROBOTENV_SOURCE_DIR) + "/examples/ping_bot.py {host} {port}";
    const SuiteRun run = RunSuiteCommand({"--bot", bot, "-j", "8", "--repeat", std::to_string(kRounds),
                                          "--artifacts", "files", "."},
                                         dir.path);
    ASSERT_EQ(run.status, 0) << run.text();
    ASSERT_FALSE(run.out.empty());
    EXPECT_TRUE(run.out.back().starts_with(std::to_string(kScenarios * kRounds) +
                                           " passed, 0 failed in "))
        << run.out.back();
    // The bot's lines in the order sent, written as the transcript writes them, escapes and all.
    const std::vector<std::string> loggedIn = {"\\x03\\x04", "pingbot\\r\\n", "************\\r\\n",
                                               "pong\\r\\n"};
    for (int i = 0; i < kScenarios; ++i) {
        for (int round = 1; round <= kRounds; ++round) {
            // Each run's files are named by scenario and round, such as s100-run1.log.txt.
            const std::string stem = "s" + std::to_string(100 + i) + "-run" + std::to_string(round);
            SCOPED_TRACE(stem);
            const std::string log = Read(dir.path / "files" / (stem + ".log.txt"));
            const std::string said = Read(dir.path / "files" / (stem + ".bot.txt"));
            const std::size_t listening = log.find("Listening on 127.0.0.1:");
            ASSERT_EQ(listening, 0u) << log;
            const std::string port = log.substr(23, log.find('\n') - 23);
            EXPECT_EQ(said, "port " + port + "\n");
            // One server start, one login by the ping bot and no connection turned away show that
            // no other bot reached this server.
            EXPECT_EQ(Count(log, "Listening on "), 1);
            EXPECT_EQ(Count(log, "logging in as pingbot"), 1) << log;
            EXPECT_EQ(Count(log, "turned away"), 0) << log;
            const std::string transcript = Read(dir.path / "files" / (stem + ".transcript.txt"));
            // The transcript holds one connection, and from it only this bot's login and answer.
            EXPECT_EQ(Count(transcript, "> Connection from ["), 1) << transcript;
            EXPECT_EQ(FromBot(transcript), loggedIn) << transcript;
        }
    }
}

} // namespace
} // namespace robotenv::e2e
