#include "e2e/running.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <csignal>
#include <fstream>
#include <netinet/in.h>
#include <regex>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace robotenv::e2e {
namespace {

using namespace std::string_literals;

using Clock = std::chrono::steady_clock;
using Lines = std::vector<std::string>;
using test::ScriptDir;

// Greeting, selector byte with the echo off, name and password, and the welcome.
void LogIn(BotClient& bot, int port) {
    ASSERT_NO_FATAL_FAILURE(StartLogIn(bot, port));
    ASSERT_EQ(bot.readUntil("\"Public Chat 1\"\r\n"),
              "\r\n2010 NAME Tester\r\n1007 CHANNEL \"Public Chat 1\"\r\n");
}

// Reads the server's output up to its end.
Lines RestOfOutput(ServerProcess& server) {
    Lines lines;
    while (auto line = server.readLine())
        lines.push_back(*line);
    return lines;
}

// The transcript's lines from here on without their times, which must count
// the seconds since the start, in order.
Lines WireLines(std::istream& in) {
    Lines wire;
    double last = 0;
    const std::regex timed(R"((\d+\.\d{3}) ([<>] .*))");
    for (std::string line; std::getline(in, line);) {
        std::smatch m;
        if (!std::regex_match(line, m, timed)) {
            ADD_FAILURE() << "not a transcript line: " << line;
            continue;
        }
        const double seconds = std::stod(m[1]);
        EXPECT_GE(seconds, last) << line;
        EXPECT_LT(seconds, 60) << "seconds since start";
        last = seconds;
        wire.push_back(m[2]);
    }
    return wire;
}

struct Scenario : ::testing::Test {
    ScriptDir dir;
    int port = FreePort();
};

TEST_F(Scenario, ABotThatAnswersPassesWithExitCodeZero) {
    const std::string script = dir.write("ping.txt", "/j Alice 0 CHAT\n"
                                                     "/t Alice 0 !ping\n"
                                                     "/await 5000 pong\n"
                                                     "/quit\n");
    ServerProcess server(Args(port, {"-script", script}));
    BotClient bot;
    LogIn(bot, port);
    // The test bot: "!ping" in the channel is answered with "pong".
    EXPECT_EQ(bot.readUntil("\"!ping\"\r\n"),
              "1002 JOIN Alice 0000 [CHAT]\r\n1005 TALK Alice 0000 \"!ping\"\r\n");
    bot.send("pong\r\n");
    EXPECT_TRUE(bot.waitClosed()) << "the connection ends with the server";
    EXPECT_EQ(server.waitExit(), 0);
    const Lines out = RestOfOutput(server);
    ASSERT_GE(out.size(), 3u);
    EXPECT_EQ(out[out.size() - 3], "Public Chat 1: <Tester> pong");
    EXPECT_TRUE(
        out[out.size() - 2].starts_with(script + ": awaited \"pong\" -- got \"pong\" after "))
        << out[out.size() - 2];
    EXPECT_EQ(out.back(), "Scenario finished: 1 checks, 1 passed, 0 failed, 0 script errors");
    EXPECT_EQ(server.errorOutput(), "");
}

TEST_F(Scenario, AnAnswerThatNeverComesFailsWithExitCodeOneAfterItsTimeout) {
    const std::string script = dir.write("silent.txt", "/t Alice 0 !ping\n"
                                                       "/await 400 pong\n"
                                                       "/quit\n");
    ServerProcess server(Args(port, {"-script", script}));
    BotClient bot;
    LogIn(bot, port);
    const auto loggedIn = Clock::now();
    EXPECT_EQ(bot.readUntil("\"!ping\"\r\n"), "1005 TALK Alice 0000 \"!ping\"\r\n");
    bot.send("not now\r\n");
    EXPECT_EQ(server.waitExit(), 1);
    EXPECT_GE(Clock::now() - loggedIn, Ms{400});
    const Lines out = RestOfOutput(server);
    ASSERT_GE(out.size(), 2u);
    EXPECT_EQ(Lines(out.end() - 2, out.end()),
              (Lines{script + ": awaited \"pong\" -- timed out after 400 ms",
                     "Scenario finished: 1 checks, 0 passed, 1 failed, 0 script errors"}));
}

TEST_F(Scenario, TheTranscriptHoldsEveryByteOfTheSession) {
    const std::string transcript = dir / "wire.txt";
    // Appended to: what was there stays.
    dir.write("wire.txt", "earlier\n");
    ServerProcess server(Args(port, {"--transcript", transcript}));
    const std::string address = server.waitUntilListening();
    BotClient bot;
    LogIn(bot, port);
    bot.send("h\xe9llo\\\r\n");
    bot.close();
    ASSERT_TRUE(server.waitForLine("Connection from " + address + " closed"));
    server.signal(SIGTERM);
    ASSERT_EQ(server.waitExit(), 0);

    std::ifstream in(transcript, std::ios::binary);
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    EXPECT_EQ(line, "earlier");
    const Lines wire = WireLines(in);
    EXPECT_EQ(wire, (Lines{
                        "> Connection from [" + address + "]",
                        "< \\x03\\x04",
                        "> \\r\\n\\r\\nEnter your account name and password.\\r\\n"
                        "Use 'guest' if you want to chat but do not have an account.\\r\\n"
                        "Use 'anonymous' if you only want to issue queries.\\r\\nUsername:",
                        "< Tester\\r\\n",
                        "> Password:",
                        "< ******\\r\\n",
                        "> \\r\\n2010 NAME Tester\\r\\n",
                        "> 1007 CHANNEL \"Public Chat 1\"\\r\\n",
                        "< h\\xe9llo\\\\\\r\\n",
                    }));
}

// A password at its prompt, with the echo on, as the bot types it.
struct Typed {
    const char* name;
    // Sent one after the other, the next once this one's echo, `back`, has
    // come: each is a chunk of its own.
    struct Piece {
        std::string send;
        std::string back;
    };
    std::vector<Piece> pieces;
    // The transcript's lines of the pieces: each as it came, then its echo.
    Lines shown;
};

void PrintTo(const Typed& t, std::ostream* os) {
    *os << t.name;
}

// Whether a transcript line shows nothing of the password: what it holds is
// '*', line ends and editing bytes, which tell nothing.
bool ShowsNoPasswordByte(std::string line) {
    line.erase(0, 2); // the direction and its blank
    for (const char* told : {"\\r", "\\n", "\\x08", "\\x04", "\\x15"})
        for (std::size_t at; (at = line.find(told)) != std::string::npos;)
            line.erase(at, std::string_view(told).size());
    return line.find_first_not_of('*') == std::string::npos;
}

class PasswordInTranscript : public Running, public ::testing::WithParamInterface<Typed> {
  protected:
    PasswordInTranscript() : Running({"--transcript", "wire.txt"}) {}
};

TEST_P(PasswordInTranscript, ShowsNoByteOfItNeitherAsSentNorInTheEcho) {
    const Typed& typed = GetParam();
    const std::string welcome = "\r\n2010 NAME Tester\r\n1007 CHANNEL \"Public Chat 1\"\r\n";
    BotClient bot;
    ASSERT_NO_FATAL_FAILURE(greet(bot));
    bot.send("\x03");
    ASSERT_EQ(bot.readUntil("Username:"), "\x03" + kBanner);
    bot.send("Tester\r\n");
    ASSERT_EQ(bot.readUntil("Password:"), "Tester\r\nPassword:");
    // On the wire the echo is what the server kept, in clear.
    for (const Typed::Piece& piece : typed.pieces) {
        bot.send(piece.send);
        ASSERT_EQ(bot.readUntil(piece.back), piece.back);
    }
    ASSERT_EQ(bot.readUntil(welcome), welcome);
    bot.send("hello\r\n");
    ASSERT_EQ(bot.readUntil("hello\r\n"), "hello\r\n");
    bot.close();
    ASSERT_TRUE(server.waitForLine("Connection from " + address + " closed"));
    server.signal(SIGTERM);
    ASSERT_EQ(server.waitExit(), 0);

    std::ifstream in(dir / "wire.txt", std::ios::binary);
    const Lines wire = WireLines(in);
    const auto prompt = std::find(wire.begin(), wire.end(), "> Password:");
    const auto welcomed = std::find(prompt, wire.end(), "> \\r\\n2010 NAME Tester\\r\\n");
    ASSERT_NE(welcomed, wire.end());
    for (auto line = prompt + 1; line != welcomed; ++line)
        EXPECT_TRUE(ShowsNoPasswordByte(*line)) << *line;
    Lines expected = {
        "> Connection from [" + address + "]",
        "< \\x03",
        "> \\x03",
        "> \\r\\n\\r\\nEnter your account name and password.\\r\\n"
        "Use 'guest' if you want to chat but do not have an account.\\r\\n"
        "Use 'anonymous' if you only want to issue queries.\\r\\nUsername:",
        "< Tester\\r\\n",
        "> Tester\\r\\n",
        "> Password:",
    };
    expected.insert(expected.end(), typed.shown.begin(), typed.shown.end());
    expected.insert(expected.end(), {
                                        "> \\r\\n2010 NAME Tester\\r\\n",
                                        "> 1007 CHANNEL \"Public Chat 1\"\\r\\n",
                                        "< hello\\r\\n",
                                        "> hello\\r\\n",
                                    });
    EXPECT_EQ(wire, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Typing, PasswordInTranscript,
    ::testing::Values(
        // The zero byte goes by itself and the line goes on.
        Typed{"ZeroByte", {{"se\0cret\r\n"s, "secret\r\n"}}, {"< *******\\r\\n", "> ******\\r\\n"}},
        // The erased byte was typed as part of it, and is hidden with it.
        Typed{
            "Erase", {{"sex\bcret\r\n", "secret\r\n"}}, {"< ***\\x08****\\r\\n", "> ******\\r\\n"}},
        Typed{"LineKill",
              {{"wrong\x15secret\r\n", "secret\r\n"}},
              {"< *****\\x15******\\r\\n", "> ******\\r\\n"}},
        // Off and on again within the chunk: the echo follows the last.
        Typed{"EchoToggles",
              {{"se\x04"s + "cr\x04" + "et\r\n", "secret\r\n"}},
              {"< **\\x04**\\x04**\\r\\n", "> ******\\r\\n"}},
        Typed{"InPieces",
              {{"se", "se"}, {"cr", "cr"}, {"et\r\n", "et\r\n"}},
              {"< **", "> **", "< **", "> **", "< **\\r\\n", "> **\\r\\n"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Scenario, ATranscriptThatCannotBeOpenedEndsTheStartWithCodeTwo) {
    ServerProcess server(Args(port, {"--transcript", dir / "no-such-dir/wire.txt"}));
    EXPECT_EQ(server.waitExit(), 2);
    EXPECT_EQ(server.readLine(Ms{100}), std::nullopt) << "no listener was opened";
    EXPECT_NE(server.errorOutput().find("cannot open transcript file '" +
                                        (dir / "no-such-dir/wire.txt") +
                                        "': No such file or directory"),
              std::string::npos)
        << server.errorOutput();
}

// Whether a connection to the address and port is taken.
bool Reaches(const char* address, int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<uint16_t>(port));
    ::inet_pton(AF_INET, address, &sa.sin_addr);
    const bool reached = ::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0;
    ::close(fd);
    return reached;
}

TEST_F(Scenario, BindListensOnTheOneAddressOnly) {
    // Every 127.x.y.z address is this host's, so a second one stands in for
    // "elsewhere on the network".
    ServerProcess server(Args(port, {"--bind", "127.0.0.2"}));
    ASSERT_FALSE(server.waitUntilListening().empty());
    bool reached = false;
    for (auto deadline = Clock::now() + kWait; !reached && Clock::now() < deadline;) {
        reached = Reaches("127.0.0.2", port);
        if (!reached)
            std::this_thread::sleep_for(Ms{20});
    }
    EXPECT_TRUE(reached);
    EXPECT_FALSE(Reaches("127.0.0.1", port));
}

TEST_F(Scenario, ABadBindAddressEndsTheStartWithCodeTwo) {
    ServerProcess server(Args(port, {"--bind", "localhost"}));
    EXPECT_EQ(server.waitExit(), 2);
    EXPECT_NE(server.errorOutput().find("'--bind' needs an IPv4 address"), std::string::npos)
        << server.errorOutput();
}

} // namespace
} // namespace robotenv::e2e
