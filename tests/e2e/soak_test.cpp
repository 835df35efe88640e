// The soak test: one bot served for minutes while everything happens at once.
// It is not part of the ordinary test run; scripts/soak.sh runs it for
// ROBOTENV_SOAK_SECONDS (default 60) seconds.
#include "e2e/running.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <regex>
#include <thread>

namespace robotenv::e2e {
namespace {

using Clock = std::chrono::steady_clock;
using Seconds = std::chrono::seconds;

constexpr int kScripts = 4;
constexpr int kNumberedLines = 3;

Seconds SoakDuration() {
    const char* text = std::getenv("ROBOTENV_SOAK_SECONDS");
    return Seconds(text != nullptr ? std::max(30, std::atoi(text)) : 60);
}

// A script thread has its file open for a moment while it reads it: the
// fewest descriptors over a few looks is the server's own.
int SteadyDescriptors(pid_t pid) {
    int fewest = OpenDescriptors(pid);
    for (int i = 0; i < 10; ++i) {
        std::this_thread::sleep_for(Ms{20});
        fewest = std::min(fewest, OpenDescriptors(pid));
    }
    return fewest;
}

// Reads the bot's stream line by line as it comes and checks that each line
// is whole, of a kind the soak makes, and in its order.
class StreamCheck {
  public:
    void take(const std::string& bytes) {
        pending_ += bytes;
        std::size_t start = 0;
        for (std::size_t end; (end = pending_.find("\r\n", start)) != std::string::npos;
             start = end + 2)
            line(pending_.substr(start, end - start));
        pending_.erase(0, start);
    }

    int antiIdle = 0;
    int operatorLines = 0;
    int usersReplies = 0;
    int whoamiReplies = 0;
    int rounds = 0; // scripts that went through a whole round
    std::string fault;

  private:
    void line(const std::string& l) {
        if (!fault.empty())
            return;
        std::smatch m;
        if (whoamiOpen_) {
            whoamiOpen_ = false;
            if (l != kWhoami2)
                fail("the second line of /whoami is not next", l);
        } else if (l == "2000 NULL") {
            ++antiIdle;
        } else if (std::regex_match(l, m, kNumbered)) {
            int& at = step_[std::stoi(m[1])];
            if (std::stoi(m[2]) != at)
                fail("a script's lines out of order", l);
            ++at;
        } else if (std::regex_match(l, m, kJoin)) {
            int& at = step_[std::stoi(m[1])];
            if (at != 0 && at != kNumberedLines + 2)
                fail("a join in the middle of a round", l);
            at = 1;
            ++present_;
        } else if (std::regex_match(l, m, kLeave)) {
            int& at = step_[std::stoi(m[1])];
            if (at != kNumberedLines + 1)
                fail("a leave in the middle of a round", l);
            at = kNumberedLines + 2;
            --present_;
            ++rounds;
        } else if (std::regex_match(l, m, kInfo)) {
            if (std::stoi(m[1]) != ++lastInfo_)
                fail("an operator's information out of order", l);
            ++operatorLines;
        } else if (std::regex_match(l, m, kTalk)) {
            if (std::stoi(m[1]) != ++lastTalk_)
                fail("an operator's talk out of order", l);
            ++operatorLines;
        } else if (std::regex_match(l, m, kUsers)) {
            if (std::stoi(m[1]) != 1 + present_)
                fail("a user count that disagrees with the joins and leaves", l);
            ++usersReplies;
        } else if (l == kWhoami1) {
            whoamiOpen_ = true;
            ++whoamiReplies;
        } else {
            fail("not a whole line of any kind", l);
        }
    }

    void fail(const std::string& what, const std::string& l) {
        fault = what + ": " + l.substr(0, 80);
    }

    inline static const std::regex kNumbered{R"re(2000 s(\d+) (\d+))re"};
    inline static const std::regex kJoin{R"re(1002 JOIN S(\d+) 0010 \[CHAT\])re"};
    inline static const std::regex kLeave{R"re(1003 LEAVE S(\d+) 0010)re"};
    inline static const std::regex kInfo{R"re(1018 INFO "op (\d+)")re"};
    inline static const std::regex kTalk{R"re(1005 TALK Bob 0001 "hi (\d+)")re"};
    inline static const std::regex kUsers{
        R"re(1018 INFO "There are currently (\d+) users online, in 1 channels and 0 games.")re"};
    inline static const std::string kWhoami1 =
        "1018 INFO \"You are Tester, logged in through a gateway,\"";
    inline static const std::string kWhoami2 =
        "1018 INFO \"and are currently in channel \"Public Chat 1\".\"";

    std::string pending_;
    std::map<int, int> step_; // 0 before a join, 1..3 after each numbered line, 4 after the last
    int present_ = 0;
    int lastInfo_ = 0;
    int lastTalk_ = 0;
    bool whoamiOpen_ = false;
};

// A bot logged in with the anti-idle line every second; four scripts that
// join, send numbered lines, leave and start themselves again.
class Soak : public Running {
  protected:
    Soak() : Running({"--anti-idle", "1", "-script", "soak.scr"}, Scripts()) {}

    static Files Scripts() {
        Files files;
        std::string start;
        for (int k = 0; k < kScripts; ++k) {
            const std::string id = std::to_string(k);
            std::string text = "/j S" + id + " 10 CHAT\n";
            for (int n = 1; n <= kNumberedLines; ++n)
                text += "2000 s" + id + " " + std::to_string(n) + "\n/s 150\n";
            files.emplace_back("s" + id + ".scr", text + "/l S" + id + "\n/r 0 s" + id + ".scr\n");
            start += "/r 0 s" + id + ".scr\n";
        }
        files.emplace_back("soak.scr", start);
        return files;
    }
};

// The resident size is compared from a point where every kind of work has
// been done many times over: after the first minute in a long soak, after the
// first third in a short one (see docs/RELIABILITY.md).
TEST_F(Soak, MemoryDescriptorsAndLinesHoldForMinutes) {
    const Seconds duration = SoakDuration();
    const Seconds baselineAt = std::min<Seconds>(Seconds(60), duration / 3);
    BotClient bot;
    logIn(bot);
    ASSERT_FALSE(HasFatalFailure());

    StreamCheck check;
    const auto start = Clock::now();
    auto nextOperator = start;
    auto nextCommand = start;
    auto nextReport = start + Seconds(10);
    long rssBaseline = -1;
    int fdsBaseline = -1;
    int operatorEvents = 0;
    int commands = 0;
    while (Clock::now() < start + duration && check.fault.empty()) {
        const auto now = Clock::now();
        if (now >= nextOperator) {
            ++operatorEvents;
            server.writeInput("Information op " + std::to_string(operatorEvents) + "\n");
            server.writeInput("Talk Bob 1 hi " + std::to_string(operatorEvents) + "\n");
            nextOperator += Ms{200};
        }
        if (now >= nextCommand) {
            bot.send(++commands % 2 == 0 ? "/users\r\n" : "/whoami\r\n");
            nextCommand += Ms{500};
        }
        if (rssBaseline < 0 && now >= start + baselineAt) {
            rssBaseline = ResidentKb(server.pid());
            fdsBaseline = SteadyDescriptors(server.pid());
        }
        if (now >= nextReport) {
            std::printf(
                "soak: %3lld s, resident %ld kB, %d descriptors, %d rounds\n",
                static_cast<long long>(std::chrono::duration_cast<Seconds>(now - start).count()),
                ResidentKb(server.pid()), OpenDescriptors(server.pid()), check.rounds);
            std::fflush(stdout);
            nextReport += Seconds(10);
        }
        check.take(bot.readFor(Ms{20}));
        server.takeLines();
    }
    // What is on its way still arrives, however loaded the machine.
    const auto drainEnd = Clock::now() + Seconds(30);
    while (Clock::now() < drainEnd && check.fault.empty() &&
           (check.operatorLines < 2 * operatorEvents ||
            check.whoamiReplies + check.usersReplies < commands)) {
        check.take(bot.readFor(Ms{50}));
        server.takeLines();
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const long rssEnd = ResidentKb(server.pid());
    const int fdsEnd = SteadyDescriptors(server.pid());
    std::printf("soak: end after %.0f s: resident %ld kB (%ld kB at %lld s), descriptors %d "
                "(%d), %d anti-idle lines, %d rounds, %d operator lines, %d + %d answers\n",
                seconds, rssEnd, rssBaseline, static_cast<long long>(baselineAt.count()), fdsEnd,
                fdsBaseline, check.antiIdle, check.rounds, check.operatorLines, check.whoamiReplies,
                check.usersReplies);

    EXPECT_EQ(check.fault, "");
    EXPECT_EQ(server.errorOutput(), "");
    EXPECT_FALSE(server.waitExit(Ms{0}));
    // Every second one anti-idle line, give or take the timer's slack under load.
    EXPECT_GE(check.antiIdle, static_cast<int>(seconds * 0.9) - 2);
    EXPECT_LE(check.antiIdle, static_cast<int>(seconds) + 2);
    // Everyone was served all along: every operator event, every command and
    // many rounds of every script reached the bot.
    EXPECT_EQ(check.operatorLines, 2 * operatorEvents);
    EXPECT_EQ(check.whoamiReplies + check.usersReplies, commands);
    EXPECT_GE(check.rounds, kScripts * static_cast<int>(seconds / 2));
    EXPECT_LE(fdsEnd, fdsBaseline);
#if !ROBOTENV_SANITIZED
    // Sanitizers hold freed memory back on purpose; the plain build shows growth.
    EXPECT_LE(rssEnd, rssBaseline + 1024);
#endif
}

} // namespace
} // namespace robotenv::e2e
