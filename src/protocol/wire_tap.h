// What the session tells of every byte it exchanges with the bot, as it goes;
// the transcript listens here. The session marks the bot's password in what
// it tells, by its own editing and login state, so that a listener never
// follows the login itself to hide it.
#pragma once

#include <cstddef>
#include <string_view>

namespace robotenv {

// The bytes [from, to) of what is told are the password's: in a chunk from
// the bot, from the password's first byte up to its line feed, bytes erased
// on the way included; in the echo, the kept ones. Empty when there are none.
struct PasswordBytes {
    std::size_t from = 0;
    std::size_t to = 0;
};

class WireTap {
  public:
    virtual ~WireTap() = default;
    // A chunk as the connection gave it, before it is edited.
    virtual void fromBot(std::string_view bytes, PasswordBytes password) = 0;
    // Bytes the connection took: the echo of a chunk, or what the server sends.
    virtual void toBot(std::string_view bytes, PasswordBytes password) = 0;
};

} // namespace robotenv
