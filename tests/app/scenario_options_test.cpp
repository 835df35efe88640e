/*
 * Tests how ParseOptions reads --transcript, --bind and --scenario, and how ApplyOptions hands
 * their values to the fake world's link and verdict. It also pins the exact error text for each
 * bad value.
 */
#include "app/options.h"
#include "app/startup.h"
#include "support/fakes.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <ostream>

namespace robotenv {
namespace {

TEST(ScenarioOptions, TranscriptAndBindAddress) {
    ParsedOptions p = ParseOptions(
        {"--headless", "--transcript", "wire log.txt", "--bind", "127.0.0.1", "-script", "ci.txt"});
    ASSERT_EQ(p.action, OptionsAction::Run) << p.error;
    EXPECT_EQ(p.options.transcript, "wire log.txt");
    // The address is kept in network byte order, so loopback equals htonl(INADDR_LOOPBACK) and 0
    // stands for every address.
    EXPECT_EQ(p.options.bindAddress, htonl(INADDR_LOOPBACK));
    EXPECT_EQ(p.options.loginScript, "ci.txt");

    p = ParseOptions({"--transcript=t.txt", "--bind=0.0.0.0"});
    ASSERT_EQ(p.action, OptionsAction::Run) << p.error;
    EXPECT_EQ(p.options.transcript, "t.txt");
    EXPECT_EQ(p.options.bindAddress, 0u);

    p = ParseOptions({});
    EXPECT_EQ(p.options.transcript, "");
    EXPECT_EQ(p.options.bindAddress, 0u) << "all addresses by default";

    test::World w;
    ApplyOptions(ParseOptions({"--bind", "10.1.2.3"}).options, w.chat, w.link, w.services,
                 w.verdict);
    // ApplyOptions copies the bind address onto the link unchanged; inet_addr gives the same
    // network-order value to compare with.
    EXPECT_EQ(w.link.bindAddress, inet_addr("10.1.2.3"));
}

TEST(ScenarioOptions, AScenarioBesideALoginScript) {
    // The scenario's name is no command line word: "-script" in it names nothing.
    ParsedOptions p = ParseOptions({"--scenario", "my-script.txt", "-script", "login.txt"});
    ASSERT_EQ(p.action, OptionsAction::Run) << p.error;
    EXPECT_EQ(p.options.scenario, "my-script.txt");
    EXPECT_EQ(p.options.loginScript, "login.txt");
    p = ParseOptions({"--scenario=ci.txt"});
    EXPECT_EQ(p.options.scenario, "ci.txt");
    EXPECT_EQ(p.options.loginScript, "");

    // A scenario that is asked for fails if the server ends before its /quit.
    test::World w;
    ApplyOptions(p.options, w.chat, w.link, w.services, w.verdict);
    // With a scenario set, ApplyOptions marks the verdict's end as asked for.
    EXPECT_TRUE(w.verdict.end.asked);
}

struct BadCase {
    std::vector<std::string> args;
    const char* error;
};

void PrintTo(const BadCase& c, std::ostream* os) {
    for (const std::string& a : c.args)
        *os << a << ' ';
}

class BadScenarioOptions : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadScenarioOptions, AreRefusedWithAMessage) {
    ParsedOptions p = ParseOptions(GetParam().args);
    EXPECT_EQ(p.action, OptionsAction::Invalid);
    // Unlike the general option tests, the whole message must match, including the "not '...'"
    // part that quotes the refused value.
    EXPECT_EQ(p.error, GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Options, BadScenarioOptions,
    ::testing::Values(
        BadCase{{"--transcript"}, "option '--transcript' needs a file name"},
        BadCase{{"--scenario"}, "option '--scenario' needs a file name"},
        BadCase{{"--transcript="}, "option '--transcript' needs a file name, not ''"},
        BadCase{{"--bind"}, "option '--bind' needs an IPv4 address such as 127.0.0.1"},
        BadCase{{"--bind", "localhost"},
                "option '--bind' needs an IPv4 address such as 127.0.0.1, not 'localhost'"},
        BadCase{{"--bind", "127.0.0.256"},
                "option '--bind' needs an IPv4 address such as 127.0.0.1, not '127.0.0.256'"},
        BadCase{{"--bind=127.0.0"},
                "option '--bind' needs an IPv4 address such as 127.0.0.1, not '127.0.0'"},
        BadCase{{"--bind", "255.255.255.255"},
                "option '--bind' needs an IPv4 address such as "
                "127.0.0.1, not '255.255.255.255'"}));

} // namespace
} // namespace robotenv
