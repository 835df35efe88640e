// The channel the bot is in and its roster of simulated users.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace robotenv {

struct Context;

inline constexpr std::size_t kMaxUserName = 15;
inline constexpr std::size_t kMaxIcon = 7;
inline constexpr std::size_t kMaxChannel = 31;

struct User {
    std::string name;
    std::string icon;
    uint32_t flags = 0;
    // Whether the window's user list shows this user. The list is emptied when
    // the bot leaves while the roster lasts until the next channel, so entries
    // and lines part ways; a listed entry's line is the one after the lines of
    // the listed entries before it.
    bool listed = false;
};

// The users in order of creation. A vector: a channel holds a handful of
// users, and a line's place in the user list is counted from the front anyway.
// Adding or removing a user moves the others, so a found entry is used before
// the roster changes again.
using Roster = std::vector<User>;

// Puts the bot into the named channel with itself as the only user and sends
// the channel line.
void Channel(Context& ctx, std::string_view name);

// Creates, lists, logs and counts a user. The flags text, when given, is read
// as hexadecimal over the default flags.
User& AddUser(Context& ctx, std::string_view name, uint32_t defaultFlags,
              const std::string_view* flagsText, std::string_view icon);

// Flags written for a user who speaks or changes state, read as hexadecimal;
// 0x10, the flags of an ordinary user, when the text holds no number.
uint32_t SpeakerFlags(std::string_view text);

// The first entry of that name, letter case ignored; none when there is none.
User* FindUser(Context& ctx, std::string_view name);

// Removes `entry`, what FindUser gave for `name`, and its line in the user
// list, logging under `name` whichever of the two was missing; true when both
// were removed.
bool RemoveUser(Context& ctx, std::string_view name, User* entry);

// Empties the user list; the roster keeps its entries, none of them listed.
void ClearUserList(Context& ctx);

// "%s [%s]": a user's line in the user list.
std::string UserListLine(const User& user);

} // namespace robotenv
