// The channel the bot is in and its roster of simulated users, as the logic
// changes them: each change is logged, and a channel is told to the bot.
#pragma once

#include "session/chat.h"

#include <cstdint>
#include <string_view>

namespace robotenv {

class Dialogs;
struct Link;

// Puts the bot into the named channel with itself as the only user and sends
// the channel line.
void Channel(Chat& chat, Link& link, std::string_view name);

// Creates, lists, logs and counts a user. The flags text, when given, is read
// as hexadecimal over the default flags. Running out of memory is shown in
// `dialogs` and ends the server.
User& AddUser(Chat& chat, Dialogs* dialogs, std::string_view name, uint32_t defaultFlags,
              const std::string_view* flagsText, std::string_view icon);

// Flags written for a user who speaks or changes state, read as hexadecimal;
// 0x10, the flags of an ordinary user, when the text holds no number.
uint32_t SpeakerFlags(std::string_view text);

// Removes `entry`, what Chat::findUser gave for `name`, and its line in the
// user list, logging under `name` whichever of the two was missing; true when
// both were removed.
bool RemoveUser(Chat& chat, std::string_view name, User* entry);

} // namespace robotenv
