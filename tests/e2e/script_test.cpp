/*
 * End-to-end tests of the login script. The LoginScript fixture starts the server with demo.txt as
 * its script, and each test writes its script files into the fixture's directory before a bot logs
 * in. Each test then checks what the bot receives, what the event log shows and how the server
 * ends. The hand-over test builds its files and expectations from one table, so each script line
 * sits beside the output it must produce. The many-scripts test runs a chain of scripts alongside
 * the bot and the operator, and WellFormed checks that both streams keep each source's numbered
 * lines whole and in order.
 */
#include "e2e/running.h"
#include "support/gcc12_restrict.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <map>
#include <regex>

namespace robotenv::e2e {
namespace {

// A server that runs demo.txt, from its working directory, at every login.
class LoginScript : public Running {
  protected:
    // Each test writes demo.txt anew: it is read at every login.
    LoginScript() : Running({"-script", "demo.txt"}, {{"demo.txt", ""}}) {}

    // Logs in under the name that $botname must expand to. It waits for the join line before the
    // test reads on, since the script's output starts at this login. An ASSERT failure here
    // returns from this helper only.
    void logInAsTestBot(BotClient& bot) {
        logIn(bot, "TestBot");
        ASSERT_TRUE(server.waitForLine("TestBot joined channel: Public Chat 1"));
    }
};

// One script line, with the lines it must add to the event log and the lines the bot must receive,
// each in order. Either list is empty when the line produces nothing there.
struct ScriptLine {
    std::string line;
    std::vector<std::string> logged;
    std::vector<std::string> received;
};

struct ScriptFile {
    std::string name;
    std::vector<ScriptLine> lines;
};

// The /ex line loads next.txt, so the "/i never sent" line after it must produce nothing. The
// $users count falls from 2 in demo.txt to 1 in next.txt once Alice has left. The raw "2000 NULL"
// line passes through unchanged to both the log and the bot.
const std::vector<ScriptFile> kHandOver = {
    {"demo.txt",
     {
         {"# demo", {}, {}},
         {"/j Alice 0 CHAT",
          {"Alice created on CHAT with flags 0000"},
          {"1002 JOIN Alice 0000 [CHAT]"}},
         {"/us Bob 2 CHAT", {"Bob created on CHAT with flags 0002"}, {"1001 USER Bob 0002 [CHAT]"}},
         {"/t Alice 0 Hi $botname",
          {"Public Chat 1: <Alice> Hi TestBot"},
          {"1005 TALK Alice 0000 \"Hi TestBot\""}},
         {"/em Alice x waves",
          {"Public Chat 1: <Alice waves>"},
          {"1023 EMOTE Alice 0010 \"waves\""}},
         {"/s 1500", {}, {}},
         {"/chang Bob 12", {"demo.txt: user Bob changed state to 12"}, {"1009 USER Bob 0012"}},
         {"/k Bob Alice spamming",
          {"Bob was kicked out of the channel by Alice (spamming)."},
          {"Bob was kicked out of the channel by Alice (spamming)."}},
         {"/l bob", {"Bob left channel Public Chat 1"}, {"1003 LEAVE Bob 0012"}},
         {"/i $users users left",
          {"demo.txt: information: 2 users left"},
          {"1018 INFO \"2 users left\""}},
         {"2000 NULL", {"2000 NULL"}, {"2000 NULL"}},
         {"/ex 0 next.txt", {"demo.txt: loading script next.txt and terminating"}, {}},
         {"/i never sent", {}, {}},
     }},
    {"next.txt",
     {
         {"/l Alice", {"Alice left channel Public Chat 1"}, {"1003 LEAVE Alice 0000"}},
         {"/i $users users left",
          {"next.txt: information: 1 users left"},
          {"1018 INFO \"1 users left\""}},
     }},
};

// The expectations are concatenated in table order, so next.txt's lines must follow demo.txt's in
// one unbroken sequence.
TEST_F(LoginScript, HandsOverToTheNextScriptWithExactlyItsLines) {
    std::vector<std::string> received, logged;
    for (const ScriptFile& file : kHandOver) {
        std::string text;
        for (const ScriptLine& l : file.lines) {
            text += l.line + "\n";
            received.insert(received.end(), l.received.begin(), l.received.end());
            logged.insert(logged.end(), l.logged.begin(), l.logged.end());
        }
        // The files are written before the bot connects, because each script is read only at
        // login.
        dir.write(file.name, text);
    }
    auto start = std::chrono::steady_clock::now();
    BotClient bot;
    logInAsTestBot(bot);
    expectNext(bot, received, logged);
    // The elapsed time must cover the "/s 1500" pause, taken here as 1500 ms.
    EXPECT_GE(std::chrono::steady_clock::now() - start, Ms{1500}) << "the script slept";
    // The bot must then receive nothing further, which shows that no line after the /ex was sent.
    expectQuiet(bot);
}

// The fixture created demo.txt, so the file is removed only after the server has started.
TEST_F(LoginScript, MissingScriptGivesItsMessageAndNothingElse) {
    // It was there at the start, and has gone since.
    std::filesystem::remove(dir / "demo.txt");
    BotClient bot;
    logInAsTestBot(bot);
    const std::string message =
        kBox + "Unable to open script demo.txt: No such file or directory\n";
    // The box message must be the whole of standard error.
    EXPECT_EQ(server.errorOutput(message), message);
    expectQuiet(bot, message);
}

// The "/r 3600" line defers later.txt and the "/s" line sleeps for an hour. SIGTERM must still end
// the server with code 0 instead of waiting for either.
TEST_F(LoginScript, SleepingAndWaitingScriptsDoNotHoldUpTheEnd) {
    dir.write("demo.txt", "/r 3600 later.txt\n/s 3600000\n");
    BotClient bot;
    logInAsTestBot(bot);
    // Waiting for this line ensures the deferred load is pending when the signal arrives.
    ASSERT_TRUE(server.waitForLine("demo.txt: loading script later.txt"));
    server.signal(SIGTERM);
    EXPECT_EQ(server.waitExit(), 0);
}

// Many scripts at once: a chain of "/r" lines starts them all together, and
// each sends numbered lines of several kinds with sleeps between them, while
// the bot sends slash commands and the operator gives events.
constexpr int kScripts = 24;
constexpr int kLinesPerScript = 12;
constexpr int kRounds = 40;

std::string Script(int k) {
    const std::string self = "s" + std::to_string(k);
    std::string text;
    if (k < kScripts)
        text += "/r 0 s" + std::to_string(k + 1) + ".txt\n";
    for (int n = 1; n <= kLinesPerScript; ++n) {
        const std::string number = std::to_string(n);
        // The last line is a raw one, so that its arrival shows the script done.
        switch (n == kLinesPerScript ? 0 : n % 4) {
        case 0:
            text += "1018 INFO \"" + self + " " + number + "\"\n";
            break;
        case 1:
            text += "/t " + self + " 0 " + number + "\n";
            break;
        case 2:
            text += "/w " + self + " 0 " + number + "\n";
            break;
        default:
            text += "/em " + self + " 0 " + number + "\n";
            break;
        }
        // Each line is followed by a sleep of 5 to 44 ms that varies by script and line. For
        // example, k = 1 and n = 1 gives 5 + (7 + 13) % 40 = 25.
        text += "/s " + std::to_string(5 + (k * 7 + n * 13) % 40) + "\n";
    }
    return text;
}

// Every line the bot may receive here, without its line end. Where a shape has
// two groups they are the line's source and its number there.
const std::vector<std::string> kReceivedShapes = {
    R"~(1018 INFO "(\w+) (\d+)")~",
    R"~(1005 TALK (\w+) 0000 "(\d+)")~",
    R"~(1004 WHISPER (\w+) 0000 "(\d+)")~",
    R"~(1023 EMOTE (\w+) 0000 "(\d+)")~",
    R"~(1010 WHISPER (bot) 0010 "(\d+)")~",
    R"~(1018 INFO "You are TestBot, logged in through a gateway,"\r\n)~"
    R"~(1018 INFO "and are currently in channel "Public Chat 1"\.")~",
    R"~(1018 INFO "There are currently \d+ users online, in 1 channels and 0 games\.")~",
    R"~(1018 INFO "Current system time: none")~",
    R"~(1018 INFO "done")~",
};

// Every line the event log may show here.
const std::vector<std::string> kLoggedShapes = {
    R"~(1018 INFO "(\w+) (\d+)")~",
    R"~(1005 TALK (op) 0000 "(\d+)")~",
    R"~(Public Chat 1: <(s\d+)> (\d+))~",
    R"~(<From: (s\d+)> (\d+))~",
    R"~(Public Chat 1: <(s\d+) (\d+)>)~",
    R"~(Public Chat 1: <TestBot> /w (bot) (\d+))~",
    R"~(Public Chat 1: <TestBot> /(?:whoami|users|time))~",
    R"~((?:demo|s\d+)\.txt: loading script s\d+\.txt(?: and terminating)?)~",
    R"~(1018 INFO "done")~",
};

// Cuts `text` into lines ended by `eol`, each of one of `shapes`; each source's
// numbers must run 1, 2, 3, ... Counts the lines of each source.
::testing::AssertionResult WellFormed(const std::string& text,
                                      const std::vector<std::string>& shapes,
                                      const std::string& eol, std::map<std::string, int>& counts) {
    // Each shape is wrapped in a group before the line end is appended, so a shape containing "|"
    // still needs the line end in every branch.
    std::vector<std::regex> patterns;
    for (const std::string& shape : shapes)
        patterns.emplace_back("(?:" + shape + ")" + eol);
    for (auto at = text.cbegin(); at != text.cend();) {
        std::smatch m;
        // any_of stops at the first pattern that matches, leaving that pattern's match in m.
        // match_continuous anchors the match at `at`, so an unknown line can never be skipped
        // over.
        bool known = std::any_of(patterns.begin(), patterns.end(), [&](const std::regex& p) {
            return std::regex_search(at, text.cend(), m, p, std::regex_constants::match_continuous);
        });
        if (!known)
            return ::testing::AssertionFailure()
                   << "unknown line at: "
                   << std::string(at, at + std::min<std::ptrdiff_t>(120, text.cend() - at));
        if (m.size() > 2 && m[1].matched && std::stoi(m[2].str()) != ++counts[m[1].str()])
            return ::testing::AssertionFailure() << "out of order: " << m[0].str();
        // Moves `at` past the matched line and its line end, to the start of the next line.
        at = m[0].second;
    }
    return ::testing::AssertionSuccess();
}

TEST_F(LoginScript, ManyScriptsAtOnceKeepEveryLineWholeAndInOrder) {
    // demo.txt hands over to s1.txt, which starts the chain of 24 scripts.
    dir.write("demo.txt", "/ex 0 s1.txt\n");
    // The bot's whispers are counted under "bot". The operator's talks and informations share the
    // source "op" and its single number sequence, so each of these sources must reach 40.
    std::map<std::string, int> expected = {{"bot", kRounds}, {"op", kRounds}};
    // These are the last lines of each source: the /time answer, the operator's "done" and every
    // script's final raw line. Reading stops once all of them have arrived or the deadline passes.
    std::vector<std::string> lastLines = {"1018 INFO \"Current system time: none\"\r\n",
                                          "1018 INFO \"done\"\r\n"};
    for (int k = 1; k <= kScripts; ++k) {
        const std::string self = "s" + std::to_string(k);
        dir.write(self + ".txt", Script(k));
        expected[self] = kLinesPerScript;
        lastLines.push_back("1018 INFO \"" + self + " " + std::to_string(kLinesPerScript) +
                            "\"\r\n");
    }
    BotClient bot;
    logInAsTestBot(bot);

    std::string received;
    for (int i = 1; i <= kRounds; ++i) {
        const std::string n = std::to_string(i);
        // Every third round also sends /whoami and /users, whose answers have shapes of their own.
        bot.send("/w bot " + n + (i % 3 == 0 ? "\r\n/whoami\r\n/users\r\n" : "\r\n"));
        // Odd rounds send a talk and even rounds an information, so both kinds share the one "op"
        // sequence.
        server.writeInput((i % 2 == 1 ? "Talk op 0 " : "Information op ") + n + "\n");
        received += bot.readFor(Ms{10});
    }
    // Each side's last line, after all its others.
    bot.send("/time\r\n");
    server.writeInput("Information done\n");
    const auto deadline = std::chrono::steady_clock::now() + 2 * kWait;
    auto allIn = [&] {
        return std::all_of(lastLines.begin(), lastLines.end(), [&](const std::string& last) {
            return received.find(last) != std::string::npos;
        });
    };
    while (!allIn() && std::chrono::steady_clock::now() < deadline)
        received += bot.readFor(Ms{50});
    std::string log;
    // The log is read until 300 ms pass without a line.
    while (auto line = server.readLine(Ms{300}))
        log += *line + "\n";

    std::map<std::string, int> counts;
    EXPECT_TRUE(WellFormed(received, kReceivedShapes, "\r\n", counts));
    EXPECT_EQ(counts, expected);
    counts.clear();
    EXPECT_TRUE(WellFormed(log, kLoggedShapes, "\n", counts));
    EXPECT_EQ(counts, expected);
    EXPECT_EQ(server.waitExit(Ms{0}), std::nullopt) << "the server runs on";
    EXPECT_EQ(server.errorOutput(), "");
}

} // namespace
} // namespace robotenv::e2e
