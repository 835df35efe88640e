/*
 * Runs the server with a logged-in bot and checks that each bot command and each operator line on
 * standard input gives exactly the lines the bot receives and the server logs. The bot's lines end
 * in CR LF and the operator's in LF. Each side's lines go out together, and the expected lines of
 * that side are joined in the same order.
 */
#include "e2e/running.h"

#include <gtest/gtest.h>

namespace robotenv::e2e {
namespace {

using Conversation = Running;

// Which side sends an exchange's line.
enum class From { Bot, Operator };

// One line and what it must cause: the lines the bot receives and the event log lines, each in
// order.
struct Exchange {
    From from;
    std::string line;
    std::vector<std::string> received;
    std::vector<std::string> logged;
};

// The bot's lines go out in one send and the operator's in one write, so that
// each side's lines are handled in the order they came in one piece.
const std::vector<Exchange> kConversation = {
    {From::Bot,
     "/whoami",
     {"1018 INFO \"You are Tester, logged in through a gateway,\"",
      "1018 INFO \"and are currently in channel \"Public Chat 1\".\""},
     {"Public Chat 1: <Tester> /whoami"}},
    {From::Bot,
     "/w Bob hi there",
     {"1010 WHISPER Bob 0010 \"hi there\""},
     {"Public Chat 1: <Tester> /w Bob hi there"}},
    {From::Bot,
     "/kick Bob being rude",
     {"1018 INFO \"Bob was kicked out of the channel by Tester (being rude).\""},
     {"Public Chat 1: <Tester> /kick Bob being rude"}},
    {From::Bot,
     "/join Lobby",
     {"1007 CHANNEL \"Lobby\""},
     {"Public Chat 1: <Tester> /join Lobby", "Tester joined channel: Lobby"}},
    {From::Operator,
     "Join Alice 0 CHAT",
     {"1002 JOIN Alice 0000 [CHAT]"},
     {"Alice created on CHAT with flags 0000", "1002 JOIN Alice 0000 [CHAT]"}},
    {From::Operator,
     "Talk Alice 0 hi",
     {"1005 TALK Alice 0000 \"hi\""},
     {"1005 TALK Alice 0000 \"hi\""}},
    {From::Operator,
     "Leave alice",
     {"1003 LEAVE Alice 0000"},
     {"Alice left channel Lobby", "1003 LEAVE Alice 0000"}},
};

TEST_F(Conversation, BotCommandsAndOperatorEventsGetExactlyTheirLines) {
    BotClient bot;
    logIn(bot);
    // The bot's lines are sent only after the server has logged it into its channel.
    ASSERT_TRUE(server.waitForLine("Tester joined channel: Public Chat 1"));

    // The bot goes first: its /join moves it to Lobby, where the operator's Alice events then
    // show.
    for (From from : {From::Bot, From::Operator}) {
        std::string input;
        std::vector<std::string> received, logged;
        for (const Exchange& e : kConversation) {
            if (e.from != from)
                continue;
            // The bot's lines end in CR LF, the operator's in LF.
            input += e.line + (from == From::Bot ? "\r\n" : "\n");
            received.insert(received.end(), e.received.begin(), e.received.end());
            logged.insert(logged.end(), e.logged.begin(), e.logged.end());
        }
        if (from == From::Bot)
            bot.send(input);
        else
            server.writeInput(input);
        expectNext(bot, received, logged);
    }
    // Nothing beyond the expected lines may follow on either side.
    expectQuiet(bot);
}

} // namespace
} // namespace robotenv::e2e
