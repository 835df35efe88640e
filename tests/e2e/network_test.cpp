// The network's faults as a bot meets them: a test bot that writes down the
// size and the time of every receive plays against the headless server, whose
// login script gives the wire a fault.
#include "commands/script/script_dir.h"
#include "e2e/running.h"
#include "protocol/transcript.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace robotenv::e2e {
namespace {

using Clock = std::chrono::steady_clock;

// A bot that receives as fast as it can and keeps every receive, with the
// moment it came.
class TimedBot {
  public:
    struct Receive {
        std::string bytes;
        Clock::time_point at;
    };

    ~TimedBot() {
        if (fd_ >= 0)
            ::close(fd_);
    }

    bool connect(int port) {
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_port = htons(static_cast<uint16_t>(port));
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        return ::connect(fd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0;
    }
    void send(std::string_view bytes) { ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL); }

    // One receive, within `timeout`; false when none came or the connection
    // ended, `error` then holding why (0 for an orderly close).
    bool receive(Ms timeout = kWait) {
        pollfd p{fd_, POLLIN, 0};
        if (ended_ || ::poll(&p, 1, static_cast<int>(timeout.count())) != 1)
            return false;
        char buf[4096];
        const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
        if (n <= 0) {
            ended_ = true;
            error = n == 0 ? 0 : errno;
            return false;
        }
        receives.push_back({std::string(buf, static_cast<std::size_t>(n)), Clock::now()});
        all.append(buf, static_cast<std::size_t>(n));
        return true;
    }
    // Receives until everything received holds `text` after `from`.
    bool receiveUntil(std::string_view text, std::size_t from = 0, Ms timeout = kWait) {
        const auto deadline = Clock::now() + timeout;
        while (all.find(text, from) == std::string::npos) {
            if (Clock::now() >= deadline)
                return false;
            if (!receive(Ms{50}) && ended_)
                return false;
        }
        return true;
    }
    // Logs in as Tester; the receives of the login are forgotten, and what
    // came after its last line in the same receive is kept.
    bool logIn(int port) {
        if (!connect(port) || !receiveUntil("]"))
            return false;
        send("\x03\x04");
        if (!receiveUntil("Username:"))
            return false;
        send("Tester\r\n");
        if (!receiveUntil("Password:"))
            return false;
        send("secret\r\n");
        const std::string welcome = "\"Public Chat 1\"\r\n";
        if (!receiveUntil(welcome))
            return false;
        receives.clear();
        all.erase(0, all.find(welcome) + welcome.size());
        return true;
    }

    std::vector<Receive> receives;
    std::string all;
    int error = -1;

  private:
    int fd_ = -1;
    bool ended_ = false;
};

// A headless server whose login script is `script`.
struct Served {
    explicit Served(const std::string& script, std::vector<std::string> more = {})
        : server(Arguments(0, more), Written(dir, script)), port(server.waitForChosenPort()),
          address(server.waitUntilListening()) {}

    static std::vector<std::string> Arguments(int port, std::vector<std::string> more) {
        more.insert(more.begin(), {"-script", "login.txt"});
        return Args(port, more);
    }
    static std::string Written(const test::ScriptDir& dir, const std::string& script) {
        dir.write("login.txt", script);
        return dir.path.string();
    }
    // The exit status once the server has ended, its log drained meanwhile.
    std::optional<int> status(Ms timeout = Ms{10000}) {
        const auto deadline = Clock::now() + timeout;
        for (;;) {
            for (std::string& line : server.takeLines())
                log.push_back(std::move(line));
            if (auto exited = server.waitExit(Ms{20}); exited || Clock::now() >= deadline) {
                while (auto line = server.readLine(Ms{200}))
                    log.push_back(std::move(*line));
                return exited;
            }
        }
    }
    bool logged(std::string_view line) {
        for (std::string& taken : server.takeLines())
            log.push_back(std::move(taken));
        return std::find(log.begin(), log.end(), line) != log.end();
    }

    test::ScriptDir dir;
    ServerProcess server;
    int port;
    std::string address;
    std::vector<std::string> log;
};

const std::string kPing = "1005 TALK Alice 0000 \"!ping\"";

// A careful bot assembles lines from its receives; a hasty one takes each
// receive for a line.
int PlayPing(bool careful, std::vector<TimedBot::Receive>& receives) {
    Served served("/net split 1 3\n/t Alice 0 !ping\n/awaitline 3000 pong\n/quit\n");
    TimedBot bot;
    EXPECT_TRUE(bot.logIn(served.port));
    // The first piece may have come with the login's last line.
    std::string pending = bot.all;
    while (bot.receive(Ms{4000})) {
        const std::string& got = bot.receives.back().bytes;
        if (!careful) {
            if (got == kPing + "\r\n")
                bot.send("pong\r\n");
            continue;
        }
        pending += got;
        for (std::size_t end; (end = pending.find("\r\n")) != std::string::npos;) {
            if (pending.substr(0, end) == kPing)
                bot.send("pong\r\n");
            pending.erase(0, end + 2);
        }
    }
    receives = bot.receives;
    EXPECT_EQ(bot.all, kPing + "\r\n");
    return served.status().value_or(-1);
}

TEST(NetworkFaults, ASplitCutsLinesSoThatOnlyABotThatAssemblesThemAnswers) {
    std::vector<TimedBot::Receive> receives;
    EXPECT_EQ(PlayPing(true, receives), 0);
    ASSERT_GT(receives.size(), 8u);
    // A bot descheduled for a millisecond gets two pieces in one receive:
    // the loaded machine is allowed a few.
    std::size_t longer = 0;
    for (const TimedBot::Receive& r : receives) {
        EXPECT_GE(r.bytes.size(), 1u);
        longer += r.bytes.size() > 3 ? 1 : 0;
    }
    EXPECT_LE(longer, receives.size() / 10);
    EXPECT_EQ(PlayPing(false, receives), 1);
}

TEST(NetworkFaults, AJoinBringsSeveralLinesAndPartOfTheNextInOneReceive) {
    // The login's check makes it a scenario with a verdict.
    Served served("/awaitlogin 1000\n/net join 50\n/i one\n/i two\n/i three\n/s 1000\n/quit\n");
    TimedBot bot;
    ASSERT_TRUE(bot.logIn(served.port));
    const std::string lines = "1018 INFO \"one\"\r\n1018 INFO \"two\"\r\n1018 INFO \"three\"\r\n";
    EXPECT_TRUE(bot.receiveUntil(lines));
    ASSERT_FALSE(bot.receives.empty());
    // Two whole lines and a part of the third, whose rest follows at once:
    // a bot slowed down by a loaded machine may get the rest with them.
    const std::string& first = bot.receives.front().bytes;
    EXPECT_GT(first.size(), lines.find("1018 INFO \"three\""));
    EXPECT_TRUE(lines.starts_with(first)) << EscapeBytes(first);
    EXPECT_EQ(served.status(), 0);
}

TEST(NetworkFaults, ALagDelaysEveryLineWithinItsJitter) {
    Served served("/net lag 200 50\n/awaitline 5000 go\n"
                  "/i 1\n/i 2\n/i 3\n/i 4\n/i 5\n/i 6\n/i 7\n/i 8\n/s 1000\n/quit\n");
    TimedBot bot;
    ASSERT_TRUE(bot.logIn(served.port));
    const auto sent = Clock::now();
    bot.send("go\r\n");
    std::string expected;
    for (int i = 1; i <= 8; ++i)
        expected += "1018 INFO \"" + std::to_string(i) + "\"\r\n";
    EXPECT_TRUE(bot.receiveUntil(expected));
    // The lines go out as soon as "go" is read; a loaded machine may make
    // them later still, never earlier.
    for (const TimedBot::Receive& r : bot.receives) {
        const auto late = std::chrono::duration_cast<Ms>(r.at - sent).count();
        EXPECT_GE(late, 148) << EscapeBytes(r.bytes);
        EXPECT_LE(late, 250 + 500) << EscapeBytes(r.bytes);
    }
    EXPECT_EQ(served.status(), 0);
}

TEST(NetworkFaults, AStallHandlesTheBotsLinesLateAndLosesNone) {
    Served served("/net stall 500\n/i stalled\n/awaitline 5000 three\n/quit\n");
    TimedBot bot;
    ASSERT_TRUE(bot.logIn(served.port));
    ASSERT_TRUE(bot.receiveUntil("stalled"));
    const auto sent = Clock::now();
    bot.send("one\r\n");
    bot.send("/time\r\n");
    bot.send("three\r\n");
    const std::string answer = "1018 INFO \"Current system time: none\"\r\n";
    ASSERT_TRUE(bot.receiveUntil(answer));
    // The stall began before "stalled" went out; a bot slowed down by a
    // loaded machine reads it, and sends, later into the stall.
    const auto late = std::chrono::duration_cast<Ms>(bot.receives.back().at - sent).count();
    EXPECT_GE(late, 250);
    EXPECT_LE(late, 500 + 1000);
    EXPECT_EQ(served.status(), 0);
    const auto at = [&](const std::string& line) {
        return std::find(served.log.begin(), served.log.end(), line) - served.log.begin();
    };
    EXPECT_LT(at("Public Chat 1: <Tester> one"), at("Public Chat 1: <Tester> /time"));
    EXPECT_LT(at("Public Chat 1: <Tester> /time"), at("Public Chat 1: <Tester> three"));
    EXPECT_LT(at("Public Chat 1: <Tester> three"), static_cast<long>(served.log.size()));
}

TEST(NetworkFaults, AResetFailsTheBotsNextReceive) {
    Served served("/awaitline 5000 ready\n/net reset\n/awaitclose 1000\n/quit\n");
    TimedBot bot;
    ASSERT_TRUE(bot.logIn(served.port));
    bot.send("ready\r\n");
    EXPECT_FALSE(bot.receive(Ms{5000}));
    EXPECT_EQ(bot.error, ECONNRESET);
    EXPECT_EQ(served.status(), 0);
    EXPECT_TRUE(served.logged("login.txt: reset the bot's connection"));
    EXPECT_TRUE(served.logged("Connection from " + served.address +
                              " closed: the scenario reset the connection"));
}

TEST(NetworkFaults, TheOptionGivesEveryConnectionItsFaultAndTheLogItsSeed) {
    Served served("/i in pieces\n", {"--net", "split 1 3", "--seed", "1234"});
    EXPECT_TRUE(
        served.logged("Network faults use the random seed 1234 (--seed 1234 repeats them)"));
    for (int connection = 0; connection < 2; ++connection) {
        TimedBot bot;
        ASSERT_TRUE(bot.connect(served.port));
        const std::string greeting = "Connection from [" + served.address + "]";
        EXPECT_TRUE(bot.receiveUntil(greeting));
        // Its pieces take a dozen milliseconds or more; a bot slowed down by
        // a loaded machine gets several in a receive, but not all.
        EXPECT_GT(bot.receives.size(), 1u) << "the greeting comes in pieces";
    }
}

TEST(NetworkFaults, ABadFaultIsAUsageErrorAsAnOption) {
    struct Case {
        std::vector<std::string> args;
        std::string error;
    };
    const std::string needs =
        "robotenv: option '--net' needs split MIN MAX, join MS, lag MS [JITTER], stall MS or "
        "clear, not ";
    const Case cases[] = {
        {{"--net", "split 3 1"}, needs + "'split 3 1': MIN 3 is above MAX 1"},
        {{"--net=lag -1"}, needs + "'lag -1': \"-1\" is no number from 0 to 2147483647"},
        {{"--net", "reset"}, needs + "'reset'"},
        {{"--net", "drop"},
         needs + "'drop': \"drop\" is none; a fault is one of split, join, lag, stall, reset and "
                 "clear"},
        {{"--seed", "-3"},
         "robotenv: option '--seed' needs a number from 0 to 18446744073709551615, not '-3'"},
    };
    for (const Case& c : cases) {
        ServerProcess server(c.args);
        EXPECT_EQ(server.waitExit(), 2);
        EXPECT_EQ(server.errorOutput(),
                  c.error + "\nTry 'robotenv --help' for more information.\n");
    }
}

} // namespace
} // namespace robotenv::e2e
