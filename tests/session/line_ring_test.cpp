#include "session/line_ring.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>

namespace robotenv {
namespace {

// However many lines went in, the ring holds the last of them in order, as a
// list that drops its first line for each line beyond its capacity does,
// across the wrap-around of its slots.
TEST(LineRing, KeepsTheLastLinesInOrder) {
    constexpr std::size_t kCapacity = 4;
    for (int pushed : {0, 1, 3, 4, 5, 9, 17}) {
        LineRing ring(kCapacity, 64);
        std::deque<std::string> plain;
        for (int i = 0; i < pushed; ++i) {
            // Short and long lines, so both kinds of string storage are reused.
            const std::string line = std::to_string(i) + std::string((i * 7) % 40, 'x');
            ring.push(line);
            plain.push_back(line);
            if (plain.size() > kCapacity)
                plain.pop_front();
        }
        ASSERT_EQ(ring.size(), plain.size()) << pushed;
        for (std::size_t k = 0; k < plain.size(); ++k)
            EXPECT_EQ(ring[k], plain[k]) << pushed << ", line " << k;
        if (!plain.empty()) {
            EXPECT_EQ(ring.back(), plain.back()) << pushed;
        }
    }
}

} // namespace
} // namespace robotenv
