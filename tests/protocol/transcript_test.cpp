#include "protocol/transcript.h"

#include "commands/script/script_dir.h"
#include "support/fakes.h"

#include <gtest/gtest.h>

#include <fstream>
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

World& Tapped(World& w, WireTap& tap) {
    w.link.wireTap = &tap;
    return w;
}

// A bot on the fake socket layer, every byte of it recorded.
struct Recorded : ::testing::Test {
    ScriptDir dir;
    std::string file = dir / "wire.txt";
    Transcript transcript;
    World w;
    bool opened = [this] {
        std::string error;
        return transcript.open(file, error);
    }();
    FakeBot bot{Tapped(w, transcript)};

    // The lines of the file without their times, which are checked here.
    Lines lines() {
        std::ifstream in(file, std::ios::binary);
        Lines result;
        const std::regex timed(R"((\d+\.\d{3}) ([<>] .*))");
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
    // However the dialogue is cut into chunks and edited, the password's
    // bytes show as "*" in what the bot sent and in the echo.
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
    for (const Case& c : cases) {
        ScriptDir caseDir;
        Transcript t;
        std::string error;
        ASSERT_TRUE(t.open(caseDir / "wire.txt", error));
        World world;
        FakeBot b{Tapped(world, t)};
        b.send("\x03");
        for (const std::string& chunk : c.chunks)
            b.send(chunk);
        std::ifstream in(caseDir / "wire.txt", std::ios::binary);
        std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(all.find("secre"), std::string::npos) << all;
        Lines fromBot;
        for (const std::string& line : LinesOf(all))
            if (line.find(" < ") != std::string::npos && line.find("\\x03") == std::string::npos)
                fromBot.push_back(line.substr(line.find("< ")));
        EXPECT_EQ(fromBot, c.fromBot);
        EXPECT_EQ(world.link.loginState, LoginState::LoggedIn);
    }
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
