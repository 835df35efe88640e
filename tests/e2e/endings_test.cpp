// However the server ends, a bot that reads slowly gets every line whole:
// either all of them, or the log and the transcript say how many did not go.
#include "e2e/running.h"
#include "support/gcc12_restrict.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace robotenv::e2e {
namespace {

struct Ending {
    std::string name;
    // The scenario's last line after its information lines.
    std::string last;
    std::vector<std::string> options;
    // A signal once the lines are queued; 0 for none.
    int signal;
    // Script files run one after the other, each sending `lines` information
    // lines of 200 bytes.
    int parts;
    int lines;
    // The bot stops reading from its login until 6 s after the verdict,
    // longer than the server waits for it; else it reads at once.
    bool pauses;
};

void PrintTo(const Ending& ending, std::ostream* out) {
    *out << ending.name;
}

const Ending kEndings[] = {
    {"/quit, all sent", "/quit", {}, 0, 1, 200, false},
    {"/quit, the bot reading too late", "/quit", {}, 0, 4, 4000, true},
    {"SIGTERM, the bot reading too late", "/await 600000 never", {}, SIGTERM, 4, 4000, true},
    {"the deadline, the bot reading too late",
     "/await 600000 never",
     {"--deadline", "5"},
     0,
     4,
     4000,
     true},
};

std::string Info(int i) {
    return "line " + std::to_string(i) + " " + std::string(190, 'x');
}

class FaultEndings : public ::testing::TestWithParam<Ending> {};

TEST_P(FaultEndings, EveryLineComesWholeOrTheLogSaysHowManyDidNot) {
    const Ending& ending = GetParam();
    test::ScriptDir dir;
    dir.write("s.txt", "/awaitlogin 20000\n/ex 0 p1.txt\n");
    for (int part = 1; part <= ending.parts; ++part) {
        std::string text;
        for (int i = 0; i < ending.lines; ++i)
            text += "/i " + Info(i) + "\n";
        text += part < ending.parts ? "/ex 0 p" + std::to_string(part + 1) + ".txt\n"
                                    : "/i queued\n" + ending.last + "\n";
        dir.write("p" + std::to_string(part) + ".txt", text);
    }
    const int port = FreePort();
    std::vector<std::string> options = {"--scenario", "s.txt", "--transcript", "wire.txt"};
    options.insert(options.end(), ending.options.begin(), ending.options.end());
    ServerProcess server(Args(port, options), dir.path.string());
    server.waitUntilListening();
    BotClient bot;
    ASSERT_TRUE(bot.connect(port, kWait, 8192));
    ASSERT_NE(bot.readUntil("]"), "");
    bot.send("\x03\x04");
    ASSERT_NE(bot.readUntil("Username:"), "");
    bot.send("Tester\r\n");
    ASSERT_NE(bot.readUntil("Password:"), "");
    bot.send("secret\r\n");
    ASSERT_NE(bot.readUntil("\"Public Chat 1\"\r\n"), "");
    if (ending.signal != 0) {
        ASSERT_TRUE(server.waitForLine(
            "p" + std::to_string(ending.parts) + ".txt: information: queued", Ms{60000}));
        server.signal(ending.signal);
    }
    std::vector<std::string> log;
    if (ending.pauses) {
        ASSERT_TRUE(server.waitForLine("Scenario finished", Ms{60000}));
        std::this_thread::sleep_for(Ms{6000});
    }
    std::string received;
    while (!bot.closed()) {
        received += bot.readFor(Ms{50});
        for (std::string& line : server.takeLines())
            log.push_back(std::move(line));
    }
    ASSERT_TRUE(server.waitExit(Ms{30000}).has_value());
    while (auto line = server.readLine(Ms{200}))
        log.push_back(*line);

    ASSERT_TRUE(received.empty() || received.ends_with("\r\n")) << "the last line cut short";
    int whole = 0;
    bool allCame = false;
    for (std::size_t at = 0; at < received.size() && !allCame;) {
        const std::size_t end = received.find("\r\n", at);
        const std::string line = received.substr(at, end - at);
        at = end + 2;
        allCame = line == "1018 INFO \"queued\"";
        if (!allCame) {
            ASSERT_EQ(line, "1018 INFO \"" + Info(whole % ending.lines) + "\"") << "line " << whole;
            ++whole;
        }
    }
    const std::string notSent = std::to_string(ending.parts * ending.lines + 1 - whole);
    std::string notice;
    for (const std::string& l : log)
        if (l.find(" not sent: the bot did not read them") != std::string::npos)
            notice = l;
    std::ifstream wire(dir / "wire.txt");
    const std::string transcript((std::istreambuf_iterator<char>(wire)), {});
    if (allCame) {
        EXPECT_EQ(whole, ending.parts * ending.lines);
        EXPECT_EQ(notice, "") << "everything came";
    } else {
        // "5,494 lines (1.2 MB) not sent": the count as the log writes it.
        std::string grouped;
        for (std::size_t i = 0; i < notSent.size(); ++i)
            grouped += (i > 0 && (notSent.size() - i) % 3 == 0 ? "," : "") +
                       std::string(1, notSent[i]);
        EXPECT_TRUE(notice.find("closed: " + grouped + " lines (") != std::string::npos)
            << notice << " after " << whole << " whole lines";
        EXPECT_NE(transcript.find("# " + grouped + " lines ("), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(Server, FaultEndings, ::testing::ValuesIn(kEndings),
                         LettersAndDigits<Ending>);

} // namespace
} // namespace robotenv::e2e
