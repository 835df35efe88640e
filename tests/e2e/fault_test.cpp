// Fault and load tests over loopback: bots that end in every way, never read,
// crowd in or send hostile bytes, and many scripts at once. Each is bounded in
// count and time. "ctest -L fault" runs them alone.
#include "e2e/running.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <thread>

#include <netinet/in.h>
#include <sys/socket.h>

namespace robotenv::e2e {
namespace {

using Clock = std::chrono::steady_clock;

const std::string kLineTooLong =
    kBox + "Connection closed: the bot's line is longer than 511 bytes.";
const std::string kWhoami = "1018 INFO \"You are Tester, logged in through a gateway,\"\r\n"
                            "1018 INFO \"and are currently in channel \"Public Chat 1\".\"\r\n";

// A running headless server, with helpers that report instead of asserting,
// for loops that say which round went wrong.
class Served : public Running {
  protected:
    explicit Served(std::vector<std::string> more = {}, const Files& files = {})
        : Running(std::move(more), files) {}

    bool greeted(BotClient& bot) {
        greet(bot);
        return !HasFatalFailure();
    }

    // Logged in as Tester, echo off.
    bool loggedIn(BotClient& bot) {
        logIn(bot);
        return !HasFatalFailure();
    }

    // The bot still gets an answer to a command.
    bool answers(BotClient& bot, Ms timeout = kWait) {
        bot.send("/whoami\r\n");
        return bot.readUntil("\".\"\r\n", timeout) == kWhoami;
    }

    // Keeps the server's output pipes from filling up.
    void drain() {
        server.takeLines();
        server.errorOutput();
    }
};

// ---------------------------------------------------------------------------
// 2,000 bots in a row, each ending in its own way.

enum class Ending { Orderly, Reset, MidLine, DuringLogin, AfterSelector };

class FaultConnections : public Served {
  protected:
    // One bot's life, ended as `ending` says; false when it went wrong.
    bool liveAndEnd(Ending ending) {
        BotClient bot;
        switch (ending) {
        case Ending::Orderly:
            if (!loggedIn(bot))
                return false;
            bot.close();
            break;
        case Ending::Reset:
            if (!loggedIn(bot))
                return false;
            bot.reset();
            break;
        case Ending::MidLine:
            if (!loggedIn(bot))
                return false;
            bot.send("half a li");
            bot.close();
            break;
        case Ending::DuringLogin:
            if (!greeted(bot))
                return false;
            bot.send("\x03\x04");
            if (bot.readUntil("Username:") != kBanner)
                return false;
            bot.send("Tester\r\n");
            if (bot.readUntil("Password:") != "Password:")
                return false;
            bot.close();
            break;
        case Ending::AfterSelector:
            if (!greeted(bot))
                return false;
            bot.send("\x03");
            bot.close();
            break;
        }
        // A bot that connects while the server still serves this one would be
        // turned away: the next one waits until the server has seen this go.
        return server.waitForLine("Connection from " + address + " closed").has_value();
    }
};

TEST_F(FaultConnections, TwoThousandEndingsLeaveNothingBehind) {
    constexpr Ending kEndings[] = {Ending::Orderly, Ending::Reset, Ending::MidLine,
                                   Ending::DuringLogin, Ending::AfterSelector};
    auto round = [&](int count) {
        for (int i = 0; i < count; ++i) {
            ASSERT_TRUE(liveAndEnd(kEndings[i % 5])) << "bot " << i;
            if (i % 50 == 0)
                drain();
        }
    };
    // Warm up, so that what the first connections allocate once is not counted.
    round(50);
    // Measured with one bot logged in, before and after.
    auto probe = std::make_unique<BotClient>();
    ASSERT_TRUE(loggedIn(*probe));
    ASSERT_TRUE(answers(*probe));
    drain();
    const int fdsBefore = OpenDescriptors(server.pid());
    const long rssBefore = ResidentKb(server.pid());
    probe.reset();
    ASSERT_TRUE(server.waitForLine("Connection from " + address + " closed"));

    round(2000);
    BotClient last;
    ASSERT_TRUE(loggedIn(last));
    EXPECT_TRUE(answers(last));
    drain();
    EXPECT_LE(OpenDescriptors(server.pid()), fdsBefore);
#if !ROBOTENV_SANITIZED
    // Sanitizers hold freed memory back on purpose; the plain build shows leaks.
    EXPECT_LE(ResidentKb(server.pid()), rssBefore + 2048);
#else
    (void)rssBefore;
#endif
    EXPECT_FALSE(server.waitExit(Ms{0}));
}

// ---------------------------------------------------------------------------
// A bot that never reads while scripts flood it.

const std::string kFloodLine = "2000 " + std::string(245, 'f');

// The login script starts four scripts that send 250-byte lines and start
// themselves again, forever.
class FaultFlood : public Served {
  protected:
    FaultFlood() : Served({"-script", "flood_start.scr"}, Scripts()) {}

    static Files Scripts() {
        std::string flood;
        for (int i = 0; i < 7; ++i)
            flood += kFloodLine + "\n";
        return {{"flood.scr", flood + "/ex 0 flood.scr\n"},
                {"flood_start.scr", Repeat("/r 0 flood.scr\n", 4)}};
    }
};

TEST_F(FaultFlood, ANonReadingBotCostsBoundedMemoryAndTheOperatorIsStillServed) {
    BotClient bot;
    ASSERT_TRUE(loggedIn(bot));
    // From here on the bot reads nothing, until the end.
    const long rssStart = ResidentKb(server.pid());
    long rssPeak = rssStart;
    std::string errors;
    const std::string refused = kBox + "Unable to send: No buffer space is available.";
    // Until the bot's queue is full, and two seconds more; a minute at most.
    auto end = Clock::now() + std::chrono::seconds(60);
    bool full = false;
    for (int pings = 1; Clock::now() < end; ++pings) {
        // The operator's event is handled while the flood goes on.
        const std::string ping = "ping " + std::to_string(pings);
        server.writeInput("Information " + ping + "\n");
        bool seen = false;
        const auto deadline = Clock::now() + std::chrono::seconds(5);
        // Standard error is drained too: a server whose pipe is full waits.
        while (!seen && Clock::now() < deadline) {
            for (const std::string& line : server.takeLines())
                seen = seen || line == "1018 INFO \"" + ping + "\"";
            errors = server.errorOutput();
        }
        ASSERT_TRUE(seen) << ping << " was not handled within 5 s";
        rssPeak = std::max(rssPeak, ResidentKb(server.pid()));
        if (!full && errors.find(refused) != std::string::npos) {
            full = true;
            end = Clock::now() + std::chrono::seconds(2);
        }
    }
    // What could not be queued for the bot was reported, a line at a time or
    // a run of them as one line with its count, and where this test read
    // standard error too slowly, the count of lines dropped; nothing else
    // went wrong.
    EXPECT_TRUE(full) << "the bot's queue never filled up";
    const std::string refusal = refused + " The socket cannot be created.";
    // The server still runs: its last line may not have come whole yet.
    errors.erase(errors.rfind('\n') + 1);
    std::istringstream boxes(errors);
    for (std::string line; std::getline(boxes, line);)
        ASSERT_TRUE(line == refusal ||
                    (line.starts_with(refusal + " (") && line.ends_with(" times)")) ||
                    (line.starts_with("robotenv: ") &&
                     line.ends_with(" log lines dropped here: standard error was not read fast enough")))
            << line;
#if !ROBOTENV_SANITIZED
    // The bot's queue is bounded (4 MB), and so are the log lines waiting for
    // this test to read them (8 MB); the rest is the program's own.
    EXPECT_LE(rssPeak, rssStart + 24 * 1024);
#else
    (void)rssPeak;
#endif
    EXPECT_FALSE(server.waitExit(Ms{0}));

    // What did reach the bot is whole lines.
    std::string got = bot.readFor(Ms{500});
    got.erase(got.empty() ? 0 : got.rfind("\r\n") + 2);
    std::istringstream received(got);
    for (std::string line; std::getline(received, line);)
        ASSERT_TRUE(line == kFloodLine + "\r" || line.rfind("1018 INFO \"ping ", 0) == 0)
            << line.substr(0, 40);
}

// ---------------------------------------------------------------------------
// 100 connections arriving while a bot is connected.

using FaultCrowd = Served;

TEST_F(FaultCrowd, NewcomersAreTurnedAwayAndTheBotIsUndisturbed) {
    BotClient bot;
    ASSERT_TRUE(loggedIn(bot));
    for (int i = 0; i < 100; i += 2) {
        // Two come in quick succession; each is turned away as it comes.
        BotClient a, b;
        ASSERT_TRUE(a.connect(port));
        ASSERT_TRUE(b.connect(port));
        ASSERT_TRUE(answers(bot));
        ASSERT_TRUE(answers(bot));
        EXPECT_EQ(a.readFor(kWait), "") << "newcomer " << i;
        EXPECT_TRUE(a.waitClosed(Ms{0}));
        EXPECT_EQ(b.readFor(kWait), "") << "newcomer " << i + 1;
        EXPECT_TRUE(b.waitClosed(Ms{0}));
    }
    EXPECT_EQ(bot.readFor(Ms{200}), "");
    // Each newcomer is said to be turned away; the one greeting is the bot's.
    int greetings = 0;
    int turnedAway = 0;
    for (const std::string& line : server.takeLines()) {
        const bool away = line.ends_with(" turned away: a bot is already connected");
        turnedAway += away ? 1 : 0;
        greetings += line.rfind("Connection from", 0) == 0 && !away ? 1 : 0;
    }
    EXPECT_EQ(greetings, 1);
    EXPECT_EQ(turnedAway, 100);
    EXPECT_EQ(server.errorOutput(), "");
}

// ---------------------------------------------------------------------------
// Hostile bytes from a logged-in bot.

struct Step {
    std::string send;
    // What comes back, read until it is all there.
    std::string back;
};

struct Hostile {
    const char* name;
    std::vector<Step> steps;
    // Whether the connection ends, a line having filled the buffer.
    bool ends = false;
};

void PrintTo(const Hostile& h, std::ostream* os) {
    *os << h.name;
}

std::string AllHighBytes() {
    std::string s;
    for (int c = 128; c < 256; ++c)
        s += static_cast<char>(c);
    return s;
}

// Switch echo on and off: the toggle is not retained, so nothing comes back.
const Step kEchoOn = {"\x04", ""};
const Step kEchoOff = {"\x04", ""};

const std::string kEmote = "1023 EMOTE Tester 0000 \"";

class FaultHostile : public Served, public ::testing::WithParamInterface<Hostile> {};

TEST_P(FaultHostile, GetsItsOutcomeAndTheServerGoesOn) {
    const Hostile& h = GetParam();
    BotClient bot;
    ASSERT_TRUE(loggedIn(bot));
    // The server's log and boxes are read meanwhile, so that it never waits on them.
    std::atomic<bool> done = false;
    std::thread drainer([&] {
        while (!done) {
            server.takeLines();
            server.errorOutput();
            std::this_thread::sleep_for(Ms{5});
        }
    });
    for (const Step& step : h.steps) {
        bot.send(step.send);
        if (!step.back.empty()) {
            EXPECT_EQ(bot.readUntil(step.back, Ms{20000}), step.back);
        }
    }
    if (h.ends)
        EXPECT_TRUE(bot.waitClosed(Ms{20000}));
    else
        EXPECT_TRUE(answers(bot, Ms{20000}));
    done = true;
    drainer.join();
    const std::string boxes = server.errorOutput(h.ends ? "longer" : "");
    EXPECT_EQ(boxes, h.ends ? kLineTooLong + "\n" : "");
    // The server goes on serving.
    bot.close();
    BotClient next;
    EXPECT_TRUE(loggedIn(next));
    EXPECT_TRUE(answers(next));
}

INSTANTIATE_TEST_SUITE_P(
    FaultBytes, FaultHostile,
    ::testing::Values(
        // A zero byte goes alone, neither kept nor echoed.
        Hostile{"ZeroByte",
                {kEchoOn, {std::string("/who\0ami\r\n", 10), "/whoami\r\n" + kWhoami}, kEchoOff}},
        Hostile{"HighBytes",
                {kEchoOn,
                 {"/me " + AllHighBytes() + "\r\n",
                  "/me " + AllHighBytes() + "\r\n" + kEmote + AllHighBytes() + "\"\r\n"},
                 kEchoOff}},
        // A lone CR ends no line and stays in it.
        Hostile{"LoneCarriageReturns",
                {kEchoOn,
                 {"a\rb\r\r\n", "a\rb\r\r\n"},
                 {"/me x\ry\r\n", "/me x\ry\r\n" + kEmote + "x\ry\"\r\n"},
                 kEchoOff}},
        // 511 bytes and the line feed fill the buffer exactly: still a line,
        // whose answer keeps its closing quote within 255 characters.
        Hostile{"Line511",
                {kEchoOn,
                 {"/me " + std::string(507, 'x'), "/me " + std::string(507, 'x')},
                 {"\n", "\n" + kEmote + std::string(230, 'x') + "\"\r\n"},
                 kEchoOff}},
        Hostile{"NoLineFeedIn512",
                {kEchoOn, {std::string(512, 'a'), std::string(512, 'a')}, {"b", ""}},
                true},
        Hostile{"NoLineFeedIn513", {kEchoOn, {std::string(513, 'a'), std::string(512, 'a')}}, true},
        Hostile{"EraseAndLineKillFlood", {{Repeat("\x08\x15\x08\x08\x15", 200000), ""}}},
        // An odd number of toggles: echo ends up on.
        Hostile{"EchoToggleStorm", {{Repeat("\x04", 100001), ""}, {"x\r\n", "x\r\n"}, kEchoOff}},
        Hostile{"MegabytesOfLines", {{Repeat("hello there\r\n", 160000), ""}}},
        Hostile{"MegabytesWithoutLineFeed", {{std::string(2 << 20, 'x'), ""}}, true}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// A log reader that stops reading.

using FaultLogReader = Served;

TEST_F(FaultLogReader, AnUnreadLogHoldsNothingUpAndLosesNothing) {
    // Megabytes of log while nobody reads standard output: far beyond what a
    // pipe holds.
    constexpr int kLines = 160000;
    BotClient bot;
    ASSERT_TRUE(loggedIn(bot));
    bot.send(Repeat("hello there\r\n", kLines));
    EXPECT_TRUE(answers(bot, Ms{60000}));
    bot.close();
    BotClient next;
    ASSERT_TRUE(loggedIn(next));
    EXPECT_TRUE(answers(next));

    // Once read, every line is there, in order.
    next.close();
    int hellos = 0;
    while (auto line = server.readLine()) {
        if (*line == "Public Chat 1: <Tester> hello there")
            ++hellos;
        if (line->rfind("Connection from " + address + " closed", 0) == 0 && hellos == kLines)
            break;
    }
    EXPECT_EQ(hellos, kLines);
}

// A reader of standard error that never reads: each of the login script's
// lines puts up a box of its own, far more than a pipe holds.
class FaultErrorReader : public Served {
  protected:
    static constexpr int kBoxes = 3000;
    FaultErrorReader() : Served({"-script", "boxes.scr"}, Scripts()) {}

    static std::string Missing(int n) { return "missing-" + std::to_string(n) + ".txt"; }
    static Files Scripts() {
        // A pause now and then lets the scripts started fail before the
        // cap on scripts that run at once is reached.
        std::string text;
        for (int n = 0; n < kBoxes; ++n)
            text += "/r 0 " + Missing(n) + (n % 500 == 499 ? "\n/s 1\n" : "\n");
        return {{"boxes.scr", text + "/i boxes put up\n/await 600000 never\n"}};
    }
};

TEST_F(FaultErrorReader, AnUnreadStandardErrorHoldsNothingUp) {
    BotClient bot;
    ASSERT_TRUE(loggedIn(bot));
    EXPECT_EQ(bot.readUntil("\"boxes put up\"\r\n"), "1018 INFO \"boxes put up\"\r\n");
    EXPECT_TRUE(answers(bot));
    server.signal(SIGTERM);
    // The log is drained; standard error is not read until the verdict is in.
    EXPECT_TRUE(server.waitForLine("Scenario finished: ", Ms{30000}));
    const std::string lastBox =
        kBox + "Unable to open script " + Missing(kBoxes - 1) + ": No such file or directory\n";
    const std::string errors = server.errorOutput(lastBox, Ms{30000});
    EXPECT_NE(errors.find(kBox + "Unable to open script " + Missing(0) + ":"), std::string::npos);
    EXPECT_TRUE(errors.ends_with(lastBox)) << errors.substr(errors.size() - std::min<std::size_t>(errors.size(), 300));
    EXPECT_EQ(server.waitExit(Ms{30000}), 1);
}

// ---------------------------------------------------------------------------
// 50 scripts at once, with the operator and the bot busy too.

// Fifty scripts, each joining its user, sending six numbered lines with sleeps
// between, leaving and starting itself again; the login script starts them.
class FaultScripts : public Served {
  protected:
    FaultScripts() : Served({"-script", "start50.scr"}, Scripts()) {}

    static Files Scripts() {
        Files files;
        std::string start;
        for (int k = 0; k < 50; ++k) {
            const std::string id = std::to_string(k);
            std::string text = "/j U" + id + " 10 CHAT\n";
            for (int n = 1; n <= 6; ++n)
                text += "2000 c" + id + " s" + std::to_string(n) + "\n/s 20\n";
            files.emplace_back("c" + id + ".scr", text + "/l U" + id + "\n/r 0 c" + id + ".scr\n");
            start += "/r 0 c" + id + ".scr\n";
        }
        files.emplace_back("start50.scr", start);
        return files;
    }
};

TEST_F(FaultScripts, FiftyAtOnceRunOnTheServersOwnThreads) {
    const int before = Threads(server.pid());
    BotClient bot;
    ASSERT_TRUE(loggedIn(bot));
    // Every script has begun its round, and the first ones are sleeping.
    EXPECT_NE(bot.readUntil("2000 c49 s1\r\n"), "");
    EXPECT_EQ(Threads(server.pid()), before);
}

TEST_F(FaultScripts, FiftyAtOnceKeepEveryLineWholeAndInOrder) {
    BotClient bot;
    ASSERT_TRUE(loggedIn(bot));
    std::string got;
    int ops = 0;
    int commands = 0;
    auto nextOp = Clock::now();
    auto nextCommand = Clock::now();
    const auto end = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() < end) {
        if (Clock::now() >= nextOp) {
            ++ops;
            server.writeInput("Information op " + std::to_string(ops) + "\n");
            server.writeInput("Talk Bob 1 hi " + std::to_string(ops) + "\n");
            nextOp += Ms{50};
        }
        if (Clock::now() >= nextCommand) {
            bot.send(++commands % 2 == 0 ? "/users\r\n" : "/whoami\r\n");
            nextCommand += Ms{100};
        }
        got += bot.readFor(Ms{10});
        server.takeLines();
    }
    got += bot.readFor(Ms{500});
    got.erase(got.empty() ? 0 : got.rfind("\r\n") + 2);
    EXPECT_EQ(server.errorOutput(), "");

    const std::regex chain(R"re(2000 c(\d+) s(\d)\r)re");
    const std::regex join(R"re(1002 JOIN U(\d+) 0010 \[CHAT\]\r)re");
    const std::regex leave(R"re(1003 LEAVE U(\d+) 0010\r)re");
    const std::regex op(R"re(1018 INFO "op (\d+)"\r)re");
    const std::regex talk(R"re(1005 TALK Bob 0001 "hi (\d+)"\r)re");
    const std::regex users(
        R"re(1018 INFO "There are currently (\d+) users online, in 1 channels and 0 games."\r)re");
    const std::string whoami1 = "1018 INFO \"You are Tester, logged in through a gateway,\"\r";
    const std::string whoami2 = "1018 INFO \"and are currently in channel \"Public Chat 1\".\"\r";

    // Where each script is in its round: 0 before its join, 1..6 after each
    // numbered line, 7 after its leave.
    std::map<int, int> step;
    int present = 0;
    int lastOp = 0;
    int lastTalk = 0;
    int usersReplies = 0;
    std::istringstream lines(got);
    std::string line;
    std::smatch m;
    int count = 0;
    while (std::getline(lines, line)) {
        ++count;
        if (std::regex_match(line, m, chain)) {
            int& at = step[std::stoi(m[1])];
            ASSERT_EQ(std::stoi(m[2]), at) << "script c" << m[1] << " out of order";
            ++at;
        } else if (std::regex_match(line, m, join)) {
            int& at = step[std::stoi(m[1])];
            ASSERT_TRUE(at == 0 || at == 8) << line;
            at = 1;
            ++present;
        } else if (std::regex_match(line, m, leave)) {
            int& at = step[std::stoi(m[1])];
            ASSERT_EQ(at, 7) << line;
            at = 8;
            --present;
        } else if (std::regex_match(line, m, op)) {
            ASSERT_EQ(std::stoi(m[1]), ++lastOp);
        } else if (std::regex_match(line, m, talk)) {
            ASSERT_EQ(std::stoi(m[1]), ++lastTalk);
        } else if (std::regex_match(line, m, users)) {
            // The count the bot is told agrees with the joins and leaves it saw.
            ASSERT_EQ(std::stoi(m[1]), 1 + present);
            ++usersReplies;
        } else if (line == whoami1) {
            ASSERT_TRUE(std::getline(lines, line));
            ASSERT_EQ(line, whoami2);
        } else {
            FAIL() << "not a whole line of any kind: " << line.substr(0, 60);
        }
    }
    EXPECT_GT(count, 1000);
    EXPECT_GT(usersReplies, 20);
    EXPECT_GT(lastOp, 100);
    EXPECT_EQ(step.size(), 50u);
}

} // namespace
} // namespace robotenv::e2e
