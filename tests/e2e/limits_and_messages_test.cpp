// What the bot, the operator and the person starting the server see where a
// line reaches its limit, a byte or a name is odd, or something fails: the
// exact bytes and lines, against the headless server.
#include "e2e/running.h"

#include <gtest/gtest.h>

#include <ostream>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace robotenv::e2e {
namespace {

const std::string kUmlaut = "\xc3\x84";   // two bytes
const std::string kEuro = "\xe2\x82\xac"; // three bytes

const std::string kHint = "Unknown event; a line is an event and its text, e.g. \"Talk Bob 0 hi\". "
                          "Events: Ban, Broadcast, Change state, Channel, Emote, Error, Information, Join, "
                          "Kick, Leave, Raw, Talk, Time, Unban, User count, Whisper, "
                          "Multi-channel on, Multi-channel off.\n";

// With Tester logged in (echo off) and its login script edge.scr run: what
// the bot sends, then the operator's lines, and what follows.
struct Case {
    const char* name;
    std::string script;
    std::string botSends;
    std::string operatorLines;
    std::vector<std::string> received;
    std::vector<std::string> logged;
    std::string errors = "";
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class WithBot : public Running, public ::testing::WithParamInterface<Case> {
  protected:
    WithBot() : Running({"-script", "edge.scr"}, {{"edge.scr", GetParam().script}}) {}
};

TEST_P(WithBot, GetsExactlyThis) {
    const Case& c = GetParam();
    BotClient bot;
    logIn(bot);
    ASSERT_TRUE(server.waitForLine("Tester joined channel: Public Chat 1"));
    if (!c.botSends.empty())
        bot.send(c.botSends);
    if (!c.operatorLines.empty())
        server.writeInput(c.operatorLines);
    expectNext(bot, c.received, c.logged);
    expectQuiet(bot, c.errors);
}

INSTANTIATE_TEST_SUITE_P(
    Edges, WithBot,
    ::testing::Values(
        // A text that would pass the 255 characters of a line gives way; the
        // closing quote stays.
        Case{"LongTalkKeepsItsClosingQuote",
             "",
             "",
             "Talk Bob 0 " + std::string(248, 'x') + "\n",
             {"1005 TALK Bob 0000 \"" + std::string(234, 'x') + "\""},
             {"1005 TALK Bob 0000 \"" + std::string(234, 'x') + "\""}},
        // 235 bytes would split the 79th euro sign: it goes whole.
        Case{"CutFallsBeforeTheCharacterItWouldSplit",
             "",
             "",
             "Talk Bo 0 " + Repeat(kEuro, 81) + "\n",
             {"1005 TALK Bo 0000 \"" + Repeat(kEuro, 78) + "\""},
             {"1005 TALK Bo 0000 \"" + Repeat(kEuro, 78) + "\""}},
        Case{"LongEmoteOfTheBotKeepsItsClosingQuote",
             "",
             "/me " + std::string(300, 'y') + "\r\n",
             "",
             {"1023 EMOTE Tester 0000 \"" + std::string(230, 'y') + "\""},
             {"Public Chat 1: <Tester> /me " + std::string(227, 'y')}},
        // Eight two-byte letters are 16 bytes; a name holds 15.
        Case{"NameCutAt15KeepsItsCharactersWhole",
             "",
             "",
             "Join " + Repeat(kUmlaut, 8) + " 0 CHAT\n",
             {"1002 JOIN " + Repeat(kUmlaut, 7) + " 0000 [CHAT]"},
             {Repeat(kUmlaut, 7) + " created on CHAT with flags 0000",
              "1002 JOIN " + Repeat(kUmlaut, 7) + " 0000 [CHAT]"}},
        // The zero byte goes alone; the line end after it ends its line.
        Case{"ZeroByteGoesAlone",
             "",
             std::string("nul\0byte\r\n/me waves\r\n", 21),
             "",
             {"1023 EMOTE Tester 0000 \"waves\""},
             {"Public Chat 1: <Tester> nulbyte", "Public Chat 1: <Tester> /me waves"}},
        Case{"WhisperWithoutANameGetsTheError",
             "",
             "/w  Bob hi\r\n",
             "",
             {"1019 ERROR \"What do you want to say?\""},
             {"Public Chat 1: <Tester> /w  Bob hi"}},
        Case{"OperatorEventWithoutANameIsDropped",
             "",
             "",
             "Talk  Bob 10 hi\n",
             {},
             {},
             "Talk needs NAME FLAGS TEXT: nothing was sent\n"},
        Case{"ScriptLineWithoutANameIsMalformed",
             "/t  Bob hi\n",
             "",
             "",
             {},
             {"edge.scr: malformed user message \" Bob hi  \""}},
        Case{"LineNamingNoEventGetsTheHint", "", "", "hello\n", {}, {}, kHint},
        Case{"EmptyLineIsIgnored", "", "", "\n", {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WithoutBot, ALineNamingNoEventGetsTheHintAndAnEmptyLineNothing) {
    test::ScriptDir dir;
    ServerProcess server(Args(0), dir.path.string());
    ASSERT_FALSE(server.waitUntilListening().empty());
    server.writeInput("\nhello\n");
    EXPECT_EQ(server.errorOutput("Multi-channel off.\n"), kHint);
}

// A server that cannot listen says why and where, and ends with status 1.
struct ListenCase {
    const char* name;
    std::vector<std::string> more;
    std::string why;
    std::string where;
};

void PrintTo(const ListenCase& c, std::ostream* os) {
    *os << c.name;
}

class CannotListen : public ::testing::TestWithParam<ListenCase> {};

TEST_P(CannotListen, SaysWhyAndWhere) {
    const int port = FreePort();
    int holder = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<uint16_t>(port));
    ASSERT_EQ(::bind(holder, reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0);
    ASSERT_EQ(::listen(holder, 1), 0);

    ServerProcess server(Args(port, GetParam().more));
    EXPECT_EQ(server.waitExit(), 1);
    EXPECT_EQ(server.errorOutput(), kBox + GetParam().why + "\nrobotenv: cannot listen on " +
                                        GetParam().where + ", port " + std::to_string(port) +
                                        "\n");
    ::close(holder);
}

INSTANTIATE_TEST_SUITE_P(
    Server, CannotListen,
    ::testing::Values(
        ListenCase{"PortTaken", {}, "Unable to bind: error code 98 (Address already in use)",
                   "every address"},
        // An address of no interface of this host.
        ListenCase{"AddressNotHere",
                   {"--bind", "10.255.255.1"},
                   "Unable to bind: error code 99 (Cannot assign requested address)",
                   "10.255.255.1"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace robotenv::e2e
