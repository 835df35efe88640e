#include "support/fakes.h"

#include "session/log.h"
#include "session/transmit.h"

#include <gtest/gtest.h>

#include <thread>

namespace robotenv::test {
namespace {

// Touching the context off its owning thread is a race that may go unseen for
// long; a debug build stops at the first log line or send.
TEST(OwnerThreadDeathTest, LoggingOrSendingFromAnotherThreadAborts) {
#ifdef NDEBUG
    GTEST_SKIP() << "the owner check is made in debug builds only";
#else
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* name;
        void (*touch)(World& w);
    };
    const Case cases[] = {
        {"Log", [](World& w) { Log(w.chat, "from afar"); }},
        // Sent to a logged-in bot, so that no error is logged.
        {"Transmit", [](World& w) { Transmit(w.link, "from afar"); }},
    };
    for (const Case& c : cases) {
        World w;
        FakeBot bot(w);
        bot.logIn();
        EXPECT_DEATH(std::thread([&] { c.touch(w); }).join(), "ownerThread") << c.name;
        // The owner itself may.
        c.touch(w);
    }
#endif
}

} // namespace
} // namespace robotenv::test
