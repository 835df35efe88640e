#include "protocol/transcript.h"

#include "commands/script/script_dir.h"
#include "protocol/wire_recorder.h"
#include "session/bot_session.h"
#include "support/fakes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace robotenv::test {
namespace {

using namespace std::string_literals;

using Lines = std::vector<std::string>;

Lines LinesOf(const std::string& text) {
    Lines lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

TEST(TranscriptLine, EscapesEveryByteThatIsNoPrintableCharacter) {
    struct Case {
        double seconds;
        char direction;
        std::string bytes;
        std::string line;
    };
    const Case cases[] = {
        {0, kFromBot, "", "0.000 < "},
        {1.23456, kToBot, "2000 NULL\r\n", "1.235 > 2000 NULL\\r\\n"},
        {12.5, kFromBot, std::string("\x03\x04\x00\x1f", 4), "12.500 < \\x03\\x04\\x00\\x1f"},
        {0, kFromBot, "a\\b \"~\x7f\x80\xff", "0.000 < a\\\\b \"~\\x7f\\x80\\xff"},
        {0, kToBot, "100% \\x41", "0.000 > 100% \\\\x41"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TranscriptLine(c.seconds, c.direction, c.bytes), c.line);
}

TEST(Transcript, AFileThatCannotBeOpenedSaysWhy) {
    Transcript transcript;
    std::string error;
    EXPECT_FALSE(transcript.open("/nonexistent-dir/transcript.txt", error));
    EXPECT_EQ(error, "No such file or directory");
    // Nothing to write to: nothing happens.
    transcript.toBot("x", {});
}

// The wire over the fake socket layer, with the faults it is given.
struct Wire {
    FakeClock clock;
    FakeAlarm alarm{clock};
    FaultyNet net;
    Wire(Net& below, const WireFaults& faults = {}) : net(below, alarm, clock, 7) {
        net.setRunFaults(faults);
    }
    // Until nothing is held back any more.
    void drain() {
        alarm.ringUntil({}, [this] { net.ring(); });
    }
};

// The world's bot on the wire, every byte of it told to the recorder.
World& OnRecordedWire(World& w, Wire& wire, WireRecorder& recorder) {
    w.link.net = &wire.net;
    w.link.faults = &wire.net;
    w.link.wireTap = &recorder;
    return w;
}

// A bot on the fake socket layer, every byte of it recorded.
struct Recorded : ::testing::Test {
    ScriptDir dir;
    std::string file = dir / "wire.txt";
    Transcript transcript;
    World w;
    Wire wire{w.net};
    WireRecorder recorder{wire.net, transcript};
    bool opened = [this] {
        std::string error;
        return transcript.open(file, error);
    }();
    FakeBot bot{OnRecordedWire(w, wire, recorder)};

    // The lines of the file without their times, which are checked here.
    Lines lines() {
        std::ifstream in(file, std::ios::binary);
        Lines result;
        const std::regex timed(R"((\d+\.\d{3}) ([<>#] .*))");
        for (std::string line; std::getline(in, line);) {
            std::smatch m;
            EXPECT_TRUE(std::regex_match(line, m, timed)) << line;
            result.push_back(m[2]);
        }
        return result;
    }
};

TEST_F(Recorded, ALoginSessionLineByLine) {
    ASSERT_TRUE(opened);
    bot.send("\x03");
    bot.send("Tester\r\n");
    bot.send("\x04secret\r\n");
    bot.send("/whoami\r\n");
    EXPECT_EQ(lines(), (Lines{
                           "> Connection from [10.0.0.10]",
                           "< \\x03",
                           "> \\x03",
                           "> \\r\\n\\r\\nEnter your account name and password.\\r\\n"
                           "Use 'guest' if you want to chat but do not have an account.\\r\\n"
                           "Use 'anonymous' if you only want to issue queries.\\r\\nUsername:",
                           "< Tester\\r\\n",
                           "> Tester\\r\\n",
                           "> Password:",
                           "< \\x04******\\r\\n",
                           "> \\r\\n2010 NAME Tester\\r\\n",
                           "> 1007 CHANNEL \"Public Chat 1\"\\r\\n",
                           "< /whoami\\r\\n",
                           "> 1018 INFO \"You are Tester, logged in through a gateway,\"\\r\\n"
                           "1018 INFO \"and are currently in channel \"Public Chat 1\".\"\\r\\n",
                       }));
}

TEST_F(Recorded, ThePasswordIsNeverWrittenDown) {
    // However the dialogue is cut into chunks and edited, and the echo cut
    // into pieces or gathered with other texts, the password's bytes show as
    // "*" in what the bot sent and in the echo.
    struct Case {
        std::vector<std::string> chunks;
        Lines fromBot;
    } cases[] = {
        {{"Tester\r\nsecret\r\n/time\r\n"}, {"< Tester\\r\\n******\\r\\n/time\\r\\n"}},
        {{"Tester\r\nsec", "ret\r\n"}, {"< Tester\\r\\n***", "< ***\\r\\n"}},
        {{"x\r\n\x15Tester\r\n", "secrex\bt\r\n"},
         {"< x\\r\\n\\x15Tester\\r\\n", "< ******\\x08*\\r\\n"}},
        // The zero byte goes alone; the line, and the password, go on.
        {{"Tester\r\nsec\0ret\r\n/time\r\n"s}, {"< Tester\\r\\n*******\\r\\n/time\\r\\n"}},
        // The name's line end erased makes the next line part of the name.
        {{"Teste\r\n\b\bx\r\nsecx\bret\r\n"}, {"< Teste\\r\\n\\x08\\x08x\\r\\n****\\x08***\\r\\n"}},
    };
    const NetFault split{NetFault::Kind::Split, 1, 3};
    const NetFault join{NetFault::Kind::Join, 50, 0};
    const NetFault lag{NetFault::Kind::Lag, 200, 150};
    for (const Case& c : cases) {
        // The bot gets the same bytes on any wire.
        std::optional<std::string> plain;
        for (const std::optional<NetFault>& fault :
             {std::optional<NetFault>(), std::optional(split), std::optional(join),
              std::optional(lag)}) {
            ScriptDir caseDir;
            Transcript t;
            std::string error;
            ASSERT_TRUE(t.open(caseDir / "wire.txt", error));
            World world;
            WireFaults faults;
            if (fault)
                faults.take(*fault);
            Wire faulty{world.net, faults};
            WireRecorder recorder{faulty.net, t};
            FakeBot b{OnRecordedWire(world, faulty, recorder)};
            b.send("\x03");
            for (const std::string& chunk : c.chunks)
                b.send(chunk);
            faulty.drain();
            std::ifstream in(caseDir / "wire.txt", std::ios::binary);
            std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            // Each piece of the echo on a line of its own, the bytes of the
            // whole exchange as the bot got them.
            std::string echoed;
            Lines fromBot;
            for (const std::string& line : LinesOf(all)) {
                if (line.find(" > ") != std::string::npos)
                    echoed += line.substr(line.find("> ") + 2);
                else if (line.find(" < ") != std::string::npos &&
                         line.find("\\x03") == std::string::npos)
                    fromBot.push_back(line.substr(line.find("< ")));
            }
            EXPECT_EQ(all.find("secre"), std::string::npos) << all;
            EXPECT_EQ(echoed.find("ecr"), std::string::npos) << all;
            EXPECT_EQ(fromBot, c.fromBot);
            EXPECT_EQ(world.link.loginState, LoginState::LoggedIn);
            const std::string& got = world.net.peers[b.socket].sent;
            EXPECT_EQ(got, plain.value_or(got));
            plain = got;
        }
    }
}

TEST_F(Recorded, EachPieceTheWireSendsIsALineOfItsOwnAndTheFaultsAreMarked) {
    ASSERT_TRUE(opened);
    bot.logIn("Tester");
    const std::size_t loggedIn = lines().size();
    wire.net.take({NetFault::Kind::Split, 20, 20});
    bot.send("/time\r\n");
    wire.drain();
    wire.net.take({NetFault::Kind::Clear, 0, 0});
    // What a lag holds back when the connection is reset never reaches the
    // bot, nor the transcript.
    wire.net.take({NetFault::Kind::Lag, 100, 0});
    bot.send("yo\r\n");
    w.session.disconnect(kScenarioReset, Hangup::Reset);
    const Lines all = lines();
    EXPECT_EQ(Lines(all.begin() + static_cast<std::ptrdiff_t>(loggedIn), all.end()),
              (Lines{"# split 20 20 begins", "< /time\\r\\n", "> 1018 INFO \"Current s",
                     "> ystem time: none\"\\r\\n", "# split 20 20 ends", "# lag 100 begins", "< yo\\r\\n", "# reset",
                     "# lag 100 ends"}));
}

TEST_F(Recorded, FailedSendsAndTheBotsCloseLeaveNoLine) {
    ASSERT_TRUE(opened);
    w.net.failSendWith = 10054;
    bot.send("\x03\x04");
    w.net.peers[bot.socket].closedByPeer = true;
    bot.poke();
    EXPECT_EQ(lines(), (Lines{"> Connection from [10.0.0.10]", "< \\x03\\x04"}));
}

} // namespace
} // namespace robotenv::test
