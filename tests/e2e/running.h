// A headless server for end-to-end tests, and a bot's way in.
#pragma once

#include "commands/script/script_dir.h"
#include "e2e/harness.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <utility>
#include <vector>

namespace robotenv::e2e {

inline const std::string kBanner = "\r\n\r\nEnter your account name and password.\r\n"
                                   "Use 'guest' if you want to chat but do not have an account.\r\n"
                                   "Use 'anonymous' if you only want to issue queries.\r\n"
                                   "Username:";
inline const std::string kBox = "Robot testing environment (v0.91): ";

inline std::vector<std::string> Args(int port, std::vector<std::string> more = {}) {
    std::vector<std::string> args = {"--headless", "--port", std::to_string(port)};
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

// Connects to the server on `port` and logs in as Tester as far as sending the
// password; the welcome is left for the caller to read. For a server the test
// starts itself, reading its log from the first line; Running has logIn.
inline void StartLogIn(BotClient& bot, int port) {
    ASSERT_TRUE(bot.connect(port));
    ASSERT_NE(bot.readUntil("]"), "");
    bot.send("\x03\x04");
    ASSERT_EQ(bot.readUntil("Username:"), kBanner);
    bot.send("Tester\r\n");
    ASSERT_EQ(bot.readUntil("Password:"), "Password:");
    bot.send("secret\r\n");
}

// A table case's `name` as a test name: its letters and digits.
template <class Case> std::string LettersAndDigits(const ::testing::TestParamInfo<Case>& info) {
    std::string name;
    for (char c : info.param.name)
        if (std::isalnum(static_cast<unsigned char>(c)))
            name += c;
    return name;
}

// A headless server on a free port, listening, in a directory of its own, and
// the address it shows for bots on this host.
class Running : public ::testing::Test {
  protected:
    // `files` are written into the working directory before the server
    // starts: a login script must be there from the start.
    using Files = std::vector<std::pair<std::string, std::string>>;
    explicit Running(std::vector<std::string> more = {}, const Files& files = {})
        : server(Args(0, std::move(more)), Written(dir, files)), port(server.waitForChosenPort()),
          address(server.waitUntilListening()) {}

    static std::string Written(const test::ScriptDir& dir, const Files& files) {
        for (const auto& [name, text] : files)
            dir.write(name, text);
        return dir.path.string();
    }

    // Connects a bot and reads its greeting.
    void greet(BotClient& bot) {
        ASSERT_TRUE(bot.connect(port));
        ASSERT_EQ(bot.readUntil("]"), "Connection from [" + address + "]");
    }

    void logIn(BotClient& bot, const std::string& name = "Tester") {
        greet(bot);
        bot.send("\x03\x04");
        ASSERT_EQ(bot.readUntil("Username:"), kBanner);
        bot.send(name + "\r\n");
        ASSERT_EQ(bot.readUntil("Password:"), "Password:");
        bot.send("secret\r\n");
        ASSERT_EQ(bot.readUntil("\"Public Chat 1\"\r\n"),
                  "\r\n2010 NAME " + name + "\r\n1007 CHANNEL \"Public Chat 1\"\r\n");
    }

    // The server's working directory, for the script files a test writes.
    // The bot receives exactly `received`, each line ended by CR LF, and the
    // event log shows exactly `logged` next.
    void expectNext(BotClient& bot, const std::vector<std::string>& received,
                    const std::vector<std::string>& logged) {
        std::string bytes;
        for (const std::string& line : received)
            bytes += line + "\r\n";
        EXPECT_EQ(bot.readUntil(bytes), bytes);
        std::vector<std::string> log;
        for (std::size_t i = 0; i < logged.size(); ++i)
            log.push_back(server.readLine().value_or("<no line>"));
        EXPECT_EQ(log, logged);
    }

    // Nothing more reaches the bot or the log; standard error holds `errors`.
    void expectQuiet(BotClient& bot, const std::string& errors = {}) {
        EXPECT_EQ(bot.readFor(Ms{300}), "");
        EXPECT_EQ(server.readLine(Ms{100}), std::nullopt);
        EXPECT_EQ(server.errorOutput(), errors);
    }

    // The server's working directory, for the script files a test writes.
    test::ScriptDir dir;
    ServerProcess server;
    int port;
    std::string address;
};

} // namespace robotenv::e2e
