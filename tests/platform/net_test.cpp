#include "platform/net.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

namespace robotenv {
namespace {

// The dotted-quad text of an address in network order, first octet first,
// and back again.
TEST(AddressText, WritesTheOctetsInTheirOrderAndReadsBack) {
    for (const char* text :
         {"127.0.0.1", "10.0.0.10", "0.0.0.0", "255.255.255.254", "1.20.255.3"}) {
        const uint32_t address = inet_addr(text);
        EXPECT_EQ(AddressText(address), text);
        EXPECT_EQ(ParseDottedQuad(text), address) << text;
    }
}

} // namespace
} // namespace robotenv
