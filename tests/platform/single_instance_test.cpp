/*
 * Checks SingleInstance as a claim on a name. The first object to claim a name holds it. A later
 * claim of the same name fails and leaves one knock, which the holder collects once through
 * takeKnocks. The name is free again once the holder is destroyed, and InstanceName gives
 * different names for different ports.
 */
#include "platform/single_instance.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace robotenv {
namespace {

// The process id in the name keeps separate test runs from claiming each other's names.
std::string TestName(const char* what) {
    return "robotenv-test-" + std::to_string(::getpid()) + "-" + what;
}

TEST(SingleInstance, SecondClaimKnocksAtTheFirst) {
    SingleInstance first(TestName("a"));
    ASSERT_TRUE(first.claim());
    EXPECT_FALSE(first.takeKnocks());

    SingleInstance second(TestName("a"));
    EXPECT_FALSE(second.claim());
    EXPECT_TRUE(first.takeKnocks());
    EXPECT_FALSE(first.takeKnocks());

    SingleInstance other(TestName("b"));
    EXPECT_TRUE(other.claim()) << "another port is another server";
}

TEST(SingleInstance, NameIsFreeAgainWhenTheFirstEnds) {
    {
        SingleInstance first(TestName("c"));
        ASSERT_TRUE(first.claim());
    }
    SingleInstance next(TestName("c"));
    EXPECT_TRUE(next.claim());
}

TEST(SingleInstance, NamedAfterThePort) {
    EXPECT_NE(InstanceName(6112), InstanceName(6113));
}

} // namespace
} // namespace robotenv
