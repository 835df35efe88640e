// Logins as chat clients send them: waiting for each prompt, or sending the
// name and the password right behind the selector, in one send or cut
// anywhere. The bot is logged in every time, gets the bytes it would get had
// it waited, and its password shows nowhere: not in the log, the transcript
// or the recording.
#include "e2e/running.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <thread>

namespace robotenv::e2e {
namespace {

// A letter that nothing else the server writes holds, so that any byte of
// the password that got out would show.
const std::string kPassword = "zzzzzz";
const std::string kBurst = "\x03\x04mybot\r\n" + kPassword + "\r\n/join Lobby\r\n";
const std::string kWelcome = "\r\n2010 NAME mybot\r\n1007 CHANNEL \"Public Chat 1\"\r\n"
                             "1007 CHANNEL \"Lobby\"\r\n";

// One send of the client, and what it waits for before its next one: a text
// from the server, or (when empty) only that the server has received it.
struct Send {
    std::string bytes;
    std::string awaited;
};

struct LoginCase {
    std::string name;
    std::vector<Send> sends;
    // What the bot gets after its greeting, up to the answer to its /join.
    std::string received;
};

void PrintTo(const LoginCase& c, std::ostream* os) {
    *os << c.name;
}

std::vector<LoginCase> Cases() {
    std::vector<LoginCase> cases = {
        {"SelectorAloneThenThePromptsAnswered",
         {{"\x03", "Username:"}, {"\x04mybot\r\n", "Password:"},
          {kPassword + "\r\n/join Lobby\r\n", ""}},
         "\x03" + kBanner + "Password:" + kWelcome},
        {"EverythingInOneSend", {{kBurst, ""}}, kBanner + "Password:" + kWelcome},
        // The echo stays on: the bot gets back what it sent, the password too.
        {"NameAlongThePasswordLater",
         {{"\x03mybot\r\n", "Password:"}, {kPassword + "\r\n/join Lobby\r\n", ""}},
         "\x03mybot\r\n" + kBanner + "Password:" + kPassword + "\r\n/join Lobby\r\n" + kWelcome},
    };
    // The burst cut after each of its bytes: only the selector alone leaves the
    // echo on for its own chunk.
    for (std::size_t cut = 1; cut < kBurst.size(); ++cut)
        cases.push_back({"BurstCutAfterByte" + std::to_string(cut),
                         {{kBurst.substr(0, cut), ""}, {kBurst.substr(cut), ""}},
                         (cut == 1 ? "\x03" : "") + kBanner + "Password:" + kWelcome});
    return cases;
}

std::vector<std::string> FileLines(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

class LoginBurst : public Running, public ::testing::WithParamInterface<LoginCase> {
  protected:
    LoginBurst() : Running({"--transcript", "wire.txt", "--record", "scene.txt"}) {}

    // The chunks the transcript shows from the bot so far.
    std::size_t chunksReceived() {
        std::size_t count = 0;
        for (const std::string& line : FileLines(dir / "wire.txt"))
            count += line.find(" < ") != std::string::npos ? 1 : 0;
        return count;
    }

    // Waits until the server has received `count` chunks: the next send is
    // then a receive of its own.
    bool awaitChunks(std::size_t count) {
        for (int tries = 0; tries < 2000; ++tries) {
            if (chunksReceived() >= count)
                return true;
            std::this_thread::sleep_for(Ms{10});
        }
        return false;
    }
};

TEST_P(LoginBurst, LogsInAndShowsNoPasswordByte) {
    BotClient bot;
    greet(bot);
    std::string received;
    std::size_t chunks = 0;
    for (const Send& send : GetParam().sends) {
        bot.send(send.bytes);
        ++chunks;
        if (!send.awaited.empty())
            received += bot.readUntil(send.awaited);
        else
            ASSERT_TRUE(awaitChunks(chunks));
    }
    received += bot.readUntil("\"Lobby\"\r\n");
    EXPECT_EQ(received, GetParam().received);

    std::vector<std::string> log;
    while (auto line = server.readLine()) {
        log.push_back(*line);
        if (*line == "mybot joined channel: Lobby")
            break;
    }
    EXPECT_NE(std::find(log.begin(), log.end(), address + " logging in as mybot..."), log.end())
        << ::testing::PrintToString(log);
    EXPECT_EQ(log.back(), "mybot joined channel: Lobby");
    for (const char* file : {"wire.txt", "scene.txt"})
        for (const std::string& line : FileLines(dir / file))
            EXPECT_EQ(line.find('z'), std::string::npos) << file << ": " << line;
    for (const std::string& line : log)
        EXPECT_EQ(line.find('z'), std::string::npos) << line;
}

INSTANTIATE_TEST_SUITE_P(Logins, LoginBurst, ::testing::ValuesIn(Cases()),
                         LettersAndDigits<LoginCase>);

// The refused login gets its error line and its close; the next one is let
// in, and a scenario sees both.
class RefusedLogin : public Running {
  protected:
    RefusedLogin()
        : Running({"--refuse-logins", "1", "--scenario", "refused.txt"},
                  {{"refused.txt", "/awaitclose 10000\n/awaitlogin 10000\n/quit\n"}}) {}
};

TEST_F(RefusedLogin, EndsTheConnectionAndTheNextLoginIsLetIn) {
    BotClient refused;
    greet(refused);
    refused.send(kBurst);
    EXPECT_EQ(refused.readUntil("\r\n1019 ERROR \"Login refused.\"\r\n"),
              kBanner + "Password:\r\n1019 ERROR \"Login refused.\"\r\n");
    EXPECT_TRUE(refused.waitClosed());
    ASSERT_TRUE(server.waitForLine(address + " login as mybot refused"));
    ASSERT_TRUE(server.waitForLine("Connection from " + address + " closed: the login was refused"));

    BotClient next;
    logIn(next, "mybot");
    EXPECT_EQ(server.waitExit(), 0) << server.errorOutput();
}

TEST(Welcome, AFileThatCannotBeReadEndsTheStart) {
    test::ScriptDir dir;
    ServerProcess server(Args(FreePort(), {"--welcome", "missing.txt"}), dir.path.string());
    EXPECT_EQ(server.waitExit(), 2);
    EXPECT_EQ(server.errorOutput(),
              "robotenv: cannot open welcome file 'missing.txt': No such file or directory\n");
}

} // namespace
} // namespace robotenv::e2e
