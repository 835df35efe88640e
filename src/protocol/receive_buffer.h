#pragma once

#include <array>

namespace robotenv {

// The receive buffer of the bot connection: the unconsumed bytes are
// bytes[start] .. bytes[start + length - 1].
struct ReceiveBuffer {
    static constexpr int kSize = 512;
    // The longest line it holds with its line end: a longer one ends the
    // connection.
    static constexpr int kLongestLine = kSize - 1;
    std::array<char, kSize> bytes{};
    int length = 0;
    int start = 0;
};

} // namespace robotenv
