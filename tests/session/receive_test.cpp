// The bot's byte stream: editing, echo, the selector byte, line assembly and
// the limits of the receive buffer.
#include "support/fakes.h"

#include "session/transmit.h"

#include <gtest/gtest.h>

namespace robotenv::test {
namespace {

using namespace std::string_literals;

// Expected server output in the selector cases below is built by joining this banner with echoes
// and prompts, so a change to the banner text changes every case at once.
const std::string kBanner = kLoginBanner;
// TalkLines keeps only log lines that begin with this prefix. The channel and name in it are those
// a logged-in FakeBot has in these tests, so join, debug and error lines are left out.
const std::string kTalkPrefix = "Public Chat 1: <Tester> ";

// The lines the server handed on after login, taken from their talk log lines.
std::vector<std::string> TalkLines(World& w) {
    std::vector<std::string> lines;
    // rfind with position 0 is a starts-with test: it only looks for the prefix at the start of
    // the line.
    for (const std::string& l : w.log())
        if (l.rfind(kTalkPrefix, 0) == 0)
            lines.push_back(l.substr(kTalkPrefix.size()));
    return lines;
}

// Each chunk arrives as a separate receive, so a case can split a line or an edit across chunks.
// The lines field lists what must reach the talk log, in order.
struct EditingCase {
    const char* name;
    std::vector<std::string> chunks;
    std::vector<std::string> lines;
};

// Lets gtest print only the case name on failure, not vectors full of raw control bytes.
void PrintTo(const EditingCase& c, std::ostream* os) {
    *os << c.name;
}

class Editing : public testing::TestWithParam<EditingCase> {};

TEST_P(Editing, LinesHandedOn) {
    World w;
    FakeBot bot(w);
    bot.logIn();
    for (const std::string& chunk : GetParam().chunks)
        bot.send(chunk);
    EXPECT_EQ(TalkLines(w), GetParam().lines);
    // No editing sequence may end the connection: the socket must still be the one the bot
    // connected with.
    EXPECT_EQ(w.link.botSocket, bot.socket);
}

// Trace: "ab\n\bc\n" gives "abc" because the erase removes the line feed before it, joining "ab"
// and "c". In "ab","\bc\r\n" the erase starts its chunk and finds nothing there to remove, so "ab"
// stays. The name lambda makes each case name the test's suffix, so names must be unique
// identifiers.
INSTANTIATE_TEST_SUITE_P(
    Bytes, Editing,
    testing::Values(
        EditingCase{"EraseAtChunkStartReachesNoEarlierChunk", {"ab", "\bc\r\n"}, {"abc"}},
        EditingCase{"EraseWithinChunk", {"abx\bc\r\n"}, {"abc"}},
        EditingCase{"EraseRemovesLineFeed", {"ab\n\bc\n"}, {"abc"}},
        EditingCase{"LineKillDropsWhatCameBefore", {"junk\x15name\r\n"}, {"name"}},
        EditingCase{"LineKillDropsCompleteLinesOfChunk", {"one\r\n\x15two\r\n"}, {"two"}},
        EditingCase{"LineAfterLineKillInLaterChunkIntact", {"junk\x15", "next\r\n"}, {"next"}},
        EditingCase{"OnlyTheLastCarriageReturnGoes", {"name\r\r\n"}, {"name\r"}},
        EditingCase{"EmptyLine", {"\r\n"}, {""}},
        EditingCase{"LoneCarriageReturnEndsNoLine", {"a\rb\n"}, {"a\rb"}},
        EditingCase{"LineOverThreeChunks", {"na", "me\r", "\n"}, {"name"}},
        EditingCase{"SeveralLinesInOneChunk", {"a\nb\r\nc"}, {"a", "b"}},
        EditingCase{"HighAndControlBytesKept", {"\x7f\x80\xff\x03\n"}, {"\x7f\x80\xff\x03"}},
        // A zero byte goes alone: what follows it, a line end included, counts.
        EditingCase{"ZeroByteIsDroppedAlone", {"ab\0cd\n"s, "ef\n"}, {"abcd", "ef"}},
        EditingCase{"ZeroByteBeforeLineEnd", {"nul\0byte\r\0\n/me\n"s}, {"nulbyte", "/me"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The first chunk after the connection line decides the connection. A selector alone or after
// dropped bytes accepts it and sends the banner. A leading echo toggle or any other first byte
// ends it while the state stays AwaitingSelector.
TEST(Selector, FirstChunkDecidesTheConnection) {
    struct Case {
        const char* name;
        std::string chunk;
        std::string sent;
        bool accepted;
        int echo;
    } cases[] = {
        {"SelectorAloneIsEchoedThenBanner", "\x03", "\x03" + kBanner, true, 1},
        {"EchoOffInSameChunkEchoesNothing", "\x03\x04", kBanner, true, 0},
        {"LeadingEraseIsDropped", "\b\x03", "\x03" + kBanner, true, 1},
        {"EchoToggleAloneEndsIt", "\x04", "", false, 0},
        {"WrongFirstByteEndsIt", "x\x03", "x\x03", false, 1},
        {"ZeroByteBeforeSelectorIsDropped", "\0\x03"s, "\x03" + kBanner, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        FakeBot bot(w);
        // Discards the connection line so that only the answer to the chunk is compared.
        bot.take();
        bot.send(c.chunk);
        EXPECT_EQ(bot.take(), c.sent);
        // Echo starts at 1; only an echo toggle in the same chunk turns it to 0. That is why
        // "x\x03" is echoed back before the connection ends.
        EXPECT_EQ(w.link.echo, c.echo);
        EXPECT_EQ(w.link.loginState,
                  c.accepted ? LoginState::NeedName : LoginState::AwaitingSelector);
        // A refused connection leaves no bot socket, while an accepted one keeps the bot's.
        EXPECT_EQ(w.link.botSocket, c.accepted ? bot.socket : INVALID_SOCKET);
        // Neither outcome opens a dialog box.
        EXPECT_TRUE(w.dialogs.boxes.empty());
    }
}

// What follows the selector in its chunk is read as if it had come next: the
// name and the password log the bot in, and the password stays out of the
// buffer and the log.
TEST(Selector, TheRestOfItsChunkIsInput) {
    // Each case sends one chunk beginning with the selector. It gives what the bot must receive,
    // the login state afterwards and the name the chat then knows ("" when no name was taken).
    struct Case {
        const char* name;
        std::string chunk;
        std::string sent;
        LoginState state;
        std::string botName;
    } cases[] = {
        {"NameAlong", "\x03\x04name\r\n", kBanner + "Password:", LoginState::NeedPassword,
         "name"},
        {"NameAndPasswordAlong", "\x03\x04name\r\nhunter2\r\n",
         kBanner + "Password:\r\n2010 NAME name\r\n1007 CHANNEL \"Public Chat 1\"\r\n",
         LoginState::LoggedIn, "name"},
        {"EchoOnEchoesTheWholeChunkFirst", "\x03name\r\n",
         "\x03name\r\n" + kBanner + "Password:", LoginState::NeedPassword, "name"},
        {"PartOfTheNameWaitsForItsLineEnd", "\x03\x04na", kBanner, LoginState::NeedName, ""},
        // The editing runs over the whole chunk, as over any other.
        {"EraseAfterTheSelectorTakesItBack", "\x03\bname\r\n", "name\r\n",
         LoginState::AwaitingSelector, ""},
    };
    // Every case makes a fresh World, so no state carries from one case to the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        FakeBot bot(w);
        bot.take();
        bot.send(c.chunk);
        EXPECT_EQ(bot.take(), c.sent);
        EXPECT_EQ(w.link.loginState, c.state);
        EXPECT_EQ(w.chat.botName(), c.botName);
        for (const std::string& l : w.log())
            EXPECT_EQ(l.find("hunter2"), std::string::npos) << l;
        // Searches the whole buffer storage, already-consumed bytes included, so a password read
        // and then skipped over would still be found.
        const auto& buf = w.link.receiveBuffer.bytes;
        EXPECT_EQ(std::string(buf.begin(), buf.end()).find("hunter2"), std::string::npos);
    }
}

// The rest of a chunk after the password goes on as talk: "hello" becomes the only talk line.
TEST(Login, WholeDialogueInOneChunkAfterBanner) {
    World w;
    FakeBot bot(w);
    bot.send("\x03\x04");
    bot.take();
    bot.send("Tester\r\nsecret\r\nhello\r\n");
    EXPECT_EQ(bot.take(), "Password:\r\n2010 NAME Tester\r\n1007 CHANNEL \"Public Chat 1\"\r\n");
    EXPECT_EQ(TalkLines(w), std::vector<std::string>{"hello"});
}

// With echo on, the name comes back with its line end before the password prompt.
TEST(Login, EchoedInputPrecedesTheAnswer) {
    World w;
    FakeBot bot(w);
    bot.send("\x03");
    bot.take();
    bot.send("Tester\r\n");
    EXPECT_EQ(bot.take(), "Tester\r\nPassword:");
}

// The name keeps its first 15 bytes: "AVeryLongBotNameIndeed" (22 bytes) becomes
// "AVeryLongBotNam".
TEST(Login, NameIsCutAndPasswordNeverKept) {
    World w;
    FakeBot bot(w);
    bot.send("\x03\x04");
    bot.send("AVeryLongBotNameIndeed\r\n");
    bot.send("hunter2\r\n");
    EXPECT_EQ(w.chat.botName(), "AVeryLongBotNam");
    for (const std::string& l : w.log())
        EXPECT_EQ(l.find("hunter2"), std::string::npos) << l;
    const auto& buf = w.link.receiveBuffer.bytes;
    EXPECT_EQ(std::string(buf.begin(), buf.end()).find("hunter2"), std::string::npos);
}

TEST(Login, LogsTheAddressAndStartsTheLoginScriptAfterTheChannelLine) {
    World w;
    w.services.loginScript = "demo.txt";
    // The address value as the fake peer stores it; the log must show it as 10.1.2.3.
    FakeBot bot(w, 0x0302010a); // 10.1.2.3
    bot.logIn();
    EXPECT_NE(std::find(w.log().begin(), w.log().end(), "10.1.2.3 logging in as Tester..."),
              w.log().end());
    ASSERT_EQ(w.scripts.started.size(), 1u);
    // The login script is started once, by the name set in services, after the channel line.
    EXPECT_EQ(w.scripts.started[0], std::make_pair(std::string("demo.txt"), 0));
}

// Neither a failing script start nor a refused timer undoes the login. The timer failure is
// logged, and the script failure shows a single dialog box.
TEST(Login, FailuresAtTheEndOfTheDialogue) {
    World w;
    w.services.loginScript = "demo.txt";
    w.scripts.fail = true;
    w.timer.refuse = true;
    FakeBot bot(w);
    bot.logIn();
    EXPECT_EQ(w.link.loginState, LoginState::LoggedIn);
    EXPECT_NE(
        std::find(w.log().begin(), w.log().end(), "Unable to set timer -- disabling 2000 NULL"),
        w.log().end());
    ASSERT_EQ(w.dialogs.boxes.size(), 1u);
    EXPECT_EQ(w.dialogs.boxes[0].text, "Unable to start login thread!");
}

// The password line gives no debug line. The counts are byte lengths with the line end:
// "Tester\r\n" is 8 and "hi\r\n" is 4.
TEST(Login, DebugLinesSkipThePassword) {
    World w;
    w.chat.setDebug(1);
    FakeBot bot(w);
    bot.send("\x03\x04");
    bot.send("Tester\r\n");
    bot.send("secret\r\n");
    bot.send("hi\r\n");
    std::vector<std::string> parsed;
    for (const std::string& l : w.log())
        if (l.rfind("DEBUG: HandleBotLine", 0) == 0)
            parsed.push_back(l);
    EXPECT_EQ(parsed, (std::vector<std::string>{"DEBUG: HandleBotLine (Tester, 8)",
                                                "DEBUG: HandleBotLine (hi, 4)"}));
}

// A line end is added only in the LoggedIn state; in every earlier state the text goes out as
// given.
TEST(CrLfRule, LineEndOnlyOnceLoggedIn) {
    for (LoginState state : {LoginState::AwaitingSelector, LoginState::NeedName,
                             LoginState::NeedPassword, LoginState::LoggedIn}) {
        World w;
        FakeBot bot(w);
        bot.take();
        w.link.loginState = state;
        Transmit(w.link, "1018 INFO \"x\"");
        EXPECT_EQ(bot.take(),
                  state == LoginState::LoggedIn ? "1018 INFO \"x\"\r\n" : "1018 INFO \"x\"");
    }
}

// With no bot connected the send fails with error 9, which is reported in a dialog box.
TEST(CrLfRule, FailedSendIsReported) {
    World w;
    Transmit(w.link, "2000 NULL"); // no bot connected
    ASSERT_EQ(w.dialogs.boxes.size(), 1u);
    EXPECT_EQ(w.dialogs.boxes[0].text, "Unable to send: error code 9 (Bad file descriptor)");
}

// A 510-byte line with CRLF and a 511-byte line with LF both fill exactly 512 bytes. Each is still
// assembled, and the buffer is empty afterwards.
TEST(BufferLimit, LongestLinesAreAssembled) {
    for (int length : {510, 511}) {
        World w;
        w.chat.setDebug(1);
        FakeBot bot(w);
        bot.logIn();
        std::string line(static_cast<std::size_t>(length), 'a');
        bot.send(line + (length == 510 ? "\r\n" : "\n"));
        EXPECT_EQ(w.link.botSocket, bot.socket);
        std::string expected = "DEBUG: HandleBotLine (" + line + ", " +
                               std::to_string(length + (length == 510 ? 2 : 1)) + ")";
        EXPECT_NE(std::find(w.log().begin(), w.log().end(), expected), w.log().end());
        EXPECT_EQ(w.link.receiveBuffer.length, 0);
    }
}

// "xy\n" is consumed first, so the 512 'a' bytes fill the buffer with no line feed, and the
// connection survives that. Only the next chunk, finding no room, ends it with both the box and
// the log line.
TEST(BufferLimit, FullBufferWithoutLineFeedEndsTheConnection) {
    World w;
    FakeBot bot(w);
    bot.logIn();
    bot.send("xy\n");
    bot.send(std::string(512, 'a'));
    EXPECT_EQ(w.link.botSocket, bot.socket);
    EXPECT_EQ(w.link.receiveBuffer.length, 512);
    bot.send("b\n");
    EXPECT_EQ(w.link.botSocket, INVALID_SOCKET);
    ASSERT_EQ(w.dialogs.boxes.size(), 1u);
    EXPECT_EQ(w.dialogs.boxes[0].text, "Connection closed: the bot's line is longer than 511 bytes.");
    EXPECT_EQ(w.log().back(), "Connection from 10.0.0.10 closed: the bot's line is longer than 511 bytes");
}

// After the 301-byte line is consumed, 100 b's stay at offset 301 without moving. Of the 201 next
// bytes only 111 fit (512 - 401), so the buffer ends at 512. The poke then moves the unread bytes
// to the front and reads the rest, giving a second talk line of b's followed by c's.
TEST(BufferLimit, UnconsumedBytesMoveToTheFrontOnlyWhenFull) {
    World w;
    FakeBot bot(w);
    bot.logIn();
    bot.send(std::string(300, 'a') + "\n" + std::string(100, 'b'));
    EXPECT_EQ(w.link.receiveBuffer.start, 301);
    EXPECT_EQ(w.link.receiveBuffer.length, 100);
    bot.send(std::string(200, 'c') + "\n"); // only 111 fit behind; the rest comes next
    EXPECT_EQ(w.link.receiveBuffer.start + w.link.receiveBuffer.length, 512);
    bot.poke();
    EXPECT_EQ(TalkLines(w).size(), 2u);
    EXPECT_EQ(TalkLines(w)[1].substr(0, 5), "bbbbb");
}

// Either a failed receive (error 104) or a close by the peer drops the socket and returns to
// AwaitingSelector. The timer is stopped only when logged in, since login started it. Each way
// logs its own line and shows one box.
TEST(Close, EndsTheConnectionWithTheRightReport) {
    struct Case {
        bool failRecv;
        bool loggedIn;
        const char* box;
        const char* log;
    } cases[] = {
        {true, false, "Unable to recv: error code 104 (Connection reset by peer)",
         "Connection from 10.0.0.10 closed: receiving failed: Connection reset by peer"},
        {false, true, "Connection closed by foreign host.",
         "Connection from 10.0.0.10 closed: the bot disconnected"},
    };
    for (const Case& c : cases) {
        World w;
        FakeBot bot(w);
        if (c.loggedIn)
            bot.logIn();
        w.net.peers[bot.socket].failRecv = c.failRecv ? 104 : 0;
        w.net.peers[bot.socket].closedByPeer = true;
        bot.poke();
        EXPECT_EQ(w.link.botSocket, INVALID_SOCKET);
        EXPECT_EQ(w.link.loginState, LoginState::AwaitingSelector);
        EXPECT_EQ(w.timer.stops, c.loggedIn ? 1 : 0);
        EXPECT_EQ(w.log().back(), c.log);
        ASSERT_EQ(w.dialogs.boxes.size(), 1u);
        EXPECT_EQ(w.dialogs.boxes[0].text, c.box);
    }
}

} // namespace
} // namespace robotenv::test
