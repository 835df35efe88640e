// The constants of the bot's side of the wire: where it connects, the byte
// that selects the text protocol, the bytes that edit its input, and the
// banner that asks for its name.
#pragma once

namespace robotenv {

inline constexpr int kPort = 6112;

// Bytes the bot sends to edit its input.
inline constexpr char kSelectorByte = 3;
inline constexpr char kEchoToggle = 4;
inline constexpr char kErase = 8;
inline constexpr char kLineKill = 21;

// The login banner, sent in answer to the selector byte.
extern const char* const kLoginBanner;

} // namespace robotenv
