#pragma once

#include <array>

namespace robotenv {

// The receive buffer of the bot connection: the unconsumed bytes are
// szBuf[nBufPos] .. szBuf[nBufPos + nBufLen - 1].
struct SocketBuf {
    static constexpr int kSize = 512;
    std::array<char, kSize> szBuf{};
    int nBufLen = 0;
    int nBufPos = 0;
};

} // namespace robotenv
