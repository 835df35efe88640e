// A session driven on standard input is recorded as a scenario, and the
// scenario replays it against a bot: the bytes, their order and their pace.
#include "e2e/running.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

namespace robotenv::e2e {
namespace {

using Clock = std::chrono::steady_clock;
using Lines = std::vector<std::string>;
using test::ScriptDir;

Lines FileLines(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    Lines lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The scenario without its first line (the date) and its pauses (the pace of
// the test's machine).
Lines EventsAndChecks(const Lines& scenario) {
    Lines kept;
    for (std::size_t i = 1; i < scenario.size(); ++i)
        if (!scenario[i].starts_with("/s "))
            kept.push_back(scenario[i]);
    return kept;
}

// A small bot on a thread of its own: logs in as Tester, answers each line
// that holds "!ping" with `answer`, and keeps every byte it receives and the
// time each line came.
class PingBot {
  public:
    PingBot(int port, std::string answer)
        : thread_([this, port, answer = std::move(answer)] { run(port, answer); }) {}
    ~PingBot() { finish(); }
    PingBot(const PingBot&) = delete;
    PingBot& operator=(const PingBot&) = delete;

    // Once the server has ended: reads what is left up to the close; then
    // what was received can be read.
    void finish() {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
    }
    const std::string& received() const { return received_; }
    // The time each line after the login came, counted from the first one.
    std::vector<Ms> lineTimes() const {
        std::vector<Ms> times;
        for (const Clock::time_point at : lineTimes_)
            times.push_back(std::chrono::duration_cast<Ms>(at - lineTimes_.front()));
        return times;
    }

  private:
    void run(int port, const std::string& answer) {
        BotClient bot;
        if (!bot.connect(port, Ms{20000}))
            return;
        received_ += bot.readUntil("]");
        bot.send("\x03\x04");
        received_ += bot.readUntil("Username:");
        bot.send("Tester\r\n");
        received_ += bot.readUntil("Password:");
        bot.send("secret\r\n");
        std::string pending;
        for (bool ending = false; !ending;) {
            // Once asked to stop, the server has ended: what it sent last may
            // still be unread, so the bot reads on up to the close.
            ending = stop_;
            const std::string got = ending ? bot.readFor(kWait) : bot.readUntil("\r\n", Ms{20});
            if (got.empty()) {
                std::this_thread::sleep_for(Ms{5});
                continue;
            }
            received_ += got;
            pending += got;
            for (std::size_t end; (end = pending.find("\r\n")) != std::string::npos;
                 pending.erase(0, end + 2)) {
                lineTimes_.push_back(Clock::now());
                if (pending.substr(0, end).find("!ping") != std::string::npos)
                    bot.send(answer + "\r\n");
            }
        }
    }

    std::atomic<bool> stop_ = false;
    std::string received_;
    std::vector<Clock::time_point> lineTimes_;
    std::thread thread_;
};

struct Replayed {
    std::optional<int> status;
    std::unique_ptr<PingBot> bot;
    Lines log;
};

struct Recording : ::testing::Test {
    ScriptDir dir;

    // Plays the recorded scenario with a bot that answers "!ping" with
    // `answer`; the deadline keeps a replay that waits in vain from hanging.
    Replayed replay(const std::string& answer) {
        ServerProcess server(Args(0, {"--scenario", "scene.txt", "--deadline", "120"}),
                             dir.path.string());
        const int port = server.waitForChosenPort();
        server.waitUntilListening();
        Replayed played;
        played.bot = std::make_unique<PingBot>(port, answer);
        played.status = server.waitExit(Ms{130000});
        played.bot->finish();
        while (auto line = server.readLine(Ms{100}))
            played.log.push_back(*line);
        return played;
    }
};

// Written as it goes and closed with "/quit" after every line, so that a
// server killed outright leaves a scenario of the lines so far. The password
// and the bot's name are nowhere in it.
TEST_F(Recording, TheFileIsWrittenAsTheSessionGoesAndEndsWithQuit) {
    ServerProcess server(Args(0, {"--record", "scene.txt"}), dir.path.string());
    const int port = server.waitForChosenPort();
    server.waitUntilListening();
    BotClient bot;
    ASSERT_NO_FATAL_FAILURE(StartLogIn(bot, port));
    ASSERT_NE(bot.readUntil("\"Public Chat 1\"\r\n"), "");
    server.writeInput("Join Alice 0 CHAT\n");
    EXPECT_EQ(bot.readUntil("]\r\n"), "1002 JOIN Alice 0000 [CHAT]\r\n");
    std::this_thread::sleep_for(Ms{300});
    server.writeInput("Talk Alice 0 !ping\n");
    EXPECT_EQ(bot.readUntil("\"\r\n"), "1005 TALK Alice 0000 \"!ping\"\r\n");
    bot.send("pong\r\n");
    ASSERT_TRUE(server.waitForLine("Public Chat 1: <Tester> pong"));

    const Lines expected = {"/awaitlogin 10000", "/op Join Alice 0 CHAT", "/op Talk Alice 0 !ping",
                            "/awaitline 5000 pong", "/quit"};
    const Lines sofar = FileLines(dir / "scene.txt");
    EXPECT_EQ(EventsAndChecks(sofar), expected);
    ASSERT_FALSE(sofar.empty());
    EXPECT_TRUE(sofar[0].starts_with("# Recorded on ")) << sofar[0];
    // The pause before the talk, at least the test's own.
    const auto pause = std::find_if(sofar.rbegin(), sofar.rend(),
                                    [](const std::string& l) { return l.starts_with("/s "); });
    ASSERT_NE(pause, sofar.rend());
    EXPECT_GE(std::stoi(pause->substr(3)), 300) << *pause;

    server.signal(SIGTERM);
    EXPECT_EQ(server.waitExit(), 0);
    const Lines scenario = FileLines(dir / "scene.txt");
    EXPECT_EQ(scenario, sofar);
    for (const std::string& line : scenario)
        EXPECT_TRUE(line.find("secret") == std::string::npos &&
                    line.find("Tester") == std::string::npos)
            << line;
}

TEST_F(Recording, AFileThatCannotBeOpenedEndsTheStart) {
    const int port = FreePort();
    ServerProcess server(Args(port, {"--record", "no/such/dir/scene.txt"}), dir.path.string());
    EXPECT_EQ(server.waitExit(), 2);
    EXPECT_EQ(server.errorOutput(),
              "robotenv: cannot open recording file 'no/such/dir/scene.txt': No such file or "
              "directory\n");
}

struct Given {
    std::string operatorLine;
    std::string recorded;
};

// Every operator event and the box, with texts that hold what the script
// language reads specially: each is recorded as a line of its own, and the
// replay sends the bot what the operator's events sent, byte for byte.
const Given kEveryEvent[] = {
    {"Multi-channel off", "/op Multi-channel off"},
    {"Join Alice 0 CHAT", "/op Join Alice 0 CHAT"},
    {"Join Bob 10 W2BN", "/op Join Bob 10 W2BN"},
    {"Change state Bob 12", "/op Change state Bob 12"},
    {"Talk Alice 0 $users costs \\ #1  two  blanks ",
     "/op Talk Alice 0 \\$users costs \\\\ #1  two  blanks\\ "},
    {"Whisper Bob 10 psst", "/op Whisper Bob 10 psst"},
    {"Emote Alice 0 waves", "/op Emote Alice 0 waves"},
    {"Information 50% done", "/op Information 50% done"},
    {"Error it $broke", "/op Error it \\$broke"},
    {"Raw 2000 NULL", "/op Raw 2000 NULL"},
    {"Kick Bob Alice spamming", "/op Kick Bob Alice spamming"},
    {"Ban Carol Alice", "/op Ban Carol Alice"},
    {"Unban Carol Alice", "/op Unban Carol Alice"},
    {"User count", "/op User count"},
    {"Time", "/op Time"},
    {"Leave Alice", "/op Leave Alice"},
    {"User count", "/op User count"},
    {"Multi-channel on", "/op Multi-channel on"},
    {"Channel The Void", "/op Channel The Void"},
};

TEST_F(Recording, EveryEventReplaysToTheSameBytes) {
    std::string recordedBytes;
    {
        ServerProcess server(Args(0, {"--record", "scene.txt"}), dir.path.string());
        const int port = server.waitForChosenPort();
        // A bot on this host is shown with the address the server found for it.
        const std::string address = server.waitUntilListening();
        PingBot bot(port, "pong");
        ASSERT_TRUE(server.waitForLine(address + " logging in as Tester...", Ms{20000}));
        for (const Given& g : kEveryEvent)
            server.writeInput(g.operatorLine + "\n");
        ASSERT_TRUE(server.waitForLine("Tester joined channel: The Void"));
        server.signal(SIGTERM);
        EXPECT_EQ(server.waitExit(), 0);
        bot.finish();
        recordedBytes = bot.received();
    }
    ASSERT_NE(recordedBytes.find("1007 CHANNEL \"The Void\"\r\n"), std::string::npos)
        << recordedBytes;
    Lines expected = {"/awaitlogin 10000"};
    for (const Given& g : kEveryEvent)
        expected.push_back(g.recorded);
    expected.push_back("/quit");
    ASSERT_EQ(EventsAndChecks(FileLines(dir / "scene.txt")), expected);

    const Replayed played = replay("pong");
    EXPECT_EQ(played.status, 0) << ::testing::PrintToString(played.log);
    EXPECT_EQ(played.bot->received(), recordedBytes);
}

// The scene of a bot that answers, played by hand, passes against the same
// bot at the same pace and fails against one that answers otherwise.
TEST_F(Recording, TheReplayPassesAgainstTheSameBotAndFailsAgainstAChangedOne) {
    std::string recordedBytes;
    std::vector<Ms> recordedTimes;
    {
        ServerProcess server(Args(0, {"--record", "scene.txt"}), dir.path.string());
        const int port = server.waitForChosenPort();
        // A bot on this host is shown with the address the server found for it.
        const std::string address = server.waitUntilListening();
        PingBot bot(port, "pong");
        ASSERT_TRUE(server.waitForLine(address + " logging in as Tester...", Ms{20000}));
        server.writeInput("Join Alice 0 CHAT\n");
        std::this_thread::sleep_for(Ms{400});
        server.writeInput("Talk Alice 0 !ping\n");
        ASSERT_TRUE(server.waitForLine("Public Chat 1: <Tester> pong"));
        std::this_thread::sleep_for(Ms{600});
        server.writeInput("Information done $5 \\ #\n");
        std::this_thread::sleep_for(Ms{200});
        server.writeInput("Leave Alice\n");
        ASSERT_TRUE(server.waitForLine("Alice left channel Public Chat 1"));
        server.signal(SIGTERM);
        EXPECT_EQ(server.waitExit(), 0);
        bot.finish();
        recordedBytes = bot.received();
        recordedTimes = bot.lineTimes();
    }

    const Replayed same = replay("pong");
    EXPECT_EQ(same.status, 0) << ::testing::PrintToString(same.log);
    EXPECT_EQ(same.bot->received(), recordedBytes);
    const std::vector<Ms> times = same.bot->lineTimes();
    ASSERT_EQ(times.size(), recordedTimes.size());
    for (std::size_t i = 1; i < times.size(); ++i) {
        const auto gap = (times[i] - times[i - 1]) - (recordedTimes[i] - recordedTimes[i - 1]);
        EXPECT_LE(std::abs(gap.count()), 100) << "line " << i;
    }

    const Replayed changed = replay("PONG");
    EXPECT_EQ(changed.status, 1);
    EXPECT_TRUE(std::any_of(changed.log.begin(), changed.log.end(), [](const std::string& line) {
        return line.starts_with("scene.txt: ") && line.find("\"pong\"") != std::string::npos &&
               line.find("timed out") != std::string::npos;
    })) << ::testing::PrintToString(changed.log);
}

} // namespace
} // namespace robotenv::e2e
