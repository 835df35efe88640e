#include "engine_harness.h"
#include "support/gcc12_restrict.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace robotenv::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

struct Engine : ::testing::Test, EngineHarness {
    std::vector<std::string> lines() const {
        std::vector<std::string> result;
        std::size_t start = 0;
        for (std::size_t end; (end = wire.find("\r\n", start)) != std::string::npos;
             start = end + 2)
            result.push_back(wire.substr(start, end - start));
        EXPECT_EQ(start, wire.size()) << "a line without its CR LF";
        return result;
    }
    int count(const std::string& text) const {
        int n = 0;
        for (std::size_t at = 0; (at = wire.find(text, at)) != std::string::npos; ++at)
            ++n;
        return n;
    }
};

TEST_F(Engine, ManyScriptsRunTogetherWhileTheBotTalks) {
    constexpr int kScripts = 24;
    constexpr int kLines = 10;
    // Each script starts the next with "r" and goes on beside it; the last one
    // hands over to a tail script with "ex".
    for (int k = 0; k < kScripts; ++k) {
        std::string text;
        if (k + 1 < kScripts)
            text += "/r 0 " + (dir / ("chain" + std::to_string(k + 1) + ".txt")) + "\r\n";
        const std::string user = "U" + std::to_string(k);
        text += "/j " + user + " " + std::to_string(k) + " CHAT\n";
        for (int i = 0; i < kLines; ++i) {
            text += "2000 chain" + std::to_string(k) + " line" + std::to_string(i) + "\n";
            text += "/s " + std::to_string(i % 3) + "\n";
            text += "/t " + user + " 0 $users in $channel\n";
        }
        text += "/l " + user + "\n";
        if (k + 1 == kScripts)
            text += "/ex 0 " + (dir / "tail.txt") + "\n2000 never\n";
        dir.write("chain" + std::to_string(k) + ".txt", text);
    }
    dir.write("tail.txt", "2000 tail\n");

    ASSERT_TRUE(engine.start(dir / "chain0.txt", 0));
    int said = 0;
    ASSERT_TRUE(pumpUntil([&] {
        // The bot talks all the while; its lines are handled between script lines.
        bot.send("hello " + std::to_string(said++) + "\r\n");
        return count("2000 chain") == kScripts * kLines && count("2000 tail") == 1 &&
               count("1003 LEAVE") == kScripts;
    }));

    const std::regex whole[] = {
        std::regex(R"(2000 chain(\d+) line(\d+))"),
        std::regex(R"(1002 JOIN U\d+ 00[0-9a-f]{2} \[CHAT\])"),
        std::regex(R"(1005 TALK U\d+ 0000 "\d+ in Public Chat 1")"),
        std::regex(R"(1003 LEAVE U\d+ 00[0-9a-f]{2})"),
        std::regex(R"(2000 tail)"),
    };
    std::map<int, int> nextLine;
    for (const std::string& line : lines()) {
        bool known = false;
        for (const std::regex& r : whole)
            known = known || std::regex_match(line, r);
        EXPECT_TRUE(known) << "cut or mixed: " << line;
        std::smatch m;
        if (std::regex_match(line, m, whole[0])) {
            EXPECT_EQ(std::stoi(m[2]), nextLine[std::stoi(m[1])]++) << line;
        }
    }
    for (int k = 0; k < kScripts; ++k)
        EXPECT_EQ(nextLine[k], kLines) << "chain" << k;
    EXPECT_EQ(count("never"), 0);
    EXPECT_EQ(w.ctx.reportedUserCount, 1);
    EXPECT_EQ(w.ctx.roster.size(), 1u);
    EXPECT_EQ(w.userLines(), std::vector<std::string>{"TestBot [CHAT]"});
    EXPECT_GT(said, 0);
}

TEST_F(Engine, ShutdownEndsSleepingAndWaitingScriptsAtOnce) {
    constexpr int kSleepers = 6;
    const std::string sleeper = dir.write("sleeper.txt", "2000 go\n/s 600000\n2000 late\n");
    for (int k = 0; k < kSleepers; ++k)
        ASSERT_TRUE(engine.start(sleeper, 0));
    ASSERT_TRUE(engine.start(sleeper, 100000));
    ASSERT_TRUE(pumpUntil([&] { return count("2000 go") == kSleepers; }));
    // This one's first line waits for an owner that no longer pumps.
    ASSERT_TRUE(engine.start(sleeper, 0));
    std::this_thread::sleep_for(20ms);

    const auto begin = Clock::now();
    engine.shutdown();
    EXPECT_LT(Clock::now() - begin, 2s);

    queue.pump();
    wire += bot.take();
    EXPECT_EQ(count("2000 go"), kSleepers);
    EXPECT_EQ(count("late"), 0);
    EXPECT_FALSE(engine.start(sleeper, 0));
}

TEST_F(Engine, TheStatusBarCountsTheScriptsRunning) {
    const std::string sleeper = dir.write("sleeper.txt", "/s 300\n2000 woke\n");
    const std::string quick = dir.write("quick.txt", "2000 quick\n");
    ASSERT_TRUE(engine.start(sleeper, 0));
    ASSERT_TRUE(engine.start(quick, 0));
    EXPECT_EQ(w.window.statusBar.runningScripts, 2);
    ASSERT_TRUE(pumpUntil([&] { return count("2000 quick") == 1; }));
    ASSERT_TRUE(pumpUntil([&] { return w.window.statusBar.runningScripts == 1; }));
    ASSERT_TRUE(pumpUntil([&] { return w.window.statusBar.runningScripts == 0; }));
    EXPECT_EQ(count("2000 woke"), 1);
}

TEST_F(Engine, TheBoxForAMissingScriptIsShownByTheOwner) {
    struct OwnerDialogs : FakeDialogs {
        std::thread::id shownOn;
        void inform(std::string_view text, BoxIcon icon) override {
            shownOn = std::this_thread::get_id();
            FakeDialogs::inform(text, icon);
        }
    } dialogs;
    w.ctx.dialogs = &dialogs;
    ASSERT_TRUE(engine.start(dir / "missing.txt", 0));
    ASSERT_TRUE(pumpUntil([&] { return !dialogs.boxes.empty(); }));
    EXPECT_EQ(dialogs.boxes[0].text,
              "Unable to open script " + (dir / "missing.txt") + ": No such file or directory");
    EXPECT_EQ(dialogs.shownOn, std::this_thread::get_id());
}

} // namespace
} // namespace robotenv::test
