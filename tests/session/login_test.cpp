/*
 * Checks the login banner's exact length and one full login: the bot sends the selector with echo
 * turned off, then its name and password. The server answers with the banner, the password prompt,
 * and the name and channel lines. It then logs the channel join, marks the link logged in and
 * starts a 120000 ms timer.
 */
#include "support/fakes.h"

#include <gtest/gtest.h>

namespace robotenv::test {
namespace {

const std::string kBanner = "\r\n\r\nEnter your account name and password.\r\n"
                            "Use 'guest' if you want to chat but do not have an account.\r\n"
                            "Use 'anonymous' if you only want to issue queries.\r\n"
                            "Username:";

TEST(Login, BannerIsTheExactText) {
    EXPECT_EQ(kBanner.size(), 165u);
}

TEST(Login, SelectorWithEchoOffThenNameAndPassword) {
    World w;
    FakeBot bot(w);
    // The first thing the bot receives, before it sends anything, is the connection line with the
    // peer's address.
    EXPECT_EQ(bot.take(), "Connection from [10.0.0.10]");
    bot.send("\x03\x04");
    bot.send("Tester\r\n");
    bot.send("secret\r\n");
    // With echo off, nothing the bot typed comes back: only the server's own texts, in dialogue
    // order, reach it.
    EXPECT_EQ(bot.take(), kBanner + "Password:" + "\r\n2010 NAME Tester\r\n" +
                              "1007 CHANNEL \"Public Chat 1\"\r\n");
    EXPECT_EQ(w.log().back(), "Tester joined channel: Public Chat 1");
    EXPECT_EQ(w.link.loginState, LoginState::LoggedIn);
    EXPECT_TRUE(w.timer.running);
    EXPECT_EQ(w.timer.period, 120000);
}

} // namespace
} // namespace robotenv::test
