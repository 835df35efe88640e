// The channel the bot is in and its roster of simulated users.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace robotenv {

struct Context;

inline constexpr std::size_t kMaxUserName = 15;
inline constexpr std::size_t kMaxIcon = 7;
inline constexpr std::size_t kMaxChannel = 31;

struct User {
    std::string name;
    std::string icon;
    uint32_t flags = 0;
    User* next = nullptr;
};

// A singly linked list in order of creation. It owns its entries.
struct Roster {
    User* head = nullptr;
    User* tail = nullptr;

    Roster() = default;
    Roster(const Roster&) = delete;
    Roster& operator=(const Roster&) = delete;
    ~Roster();

    int size() const;
};

// Puts the bot into the named channel with itself as the only user and sends
// the channel line.
void Channel(Context& ctx, std::string_view name);

// Appends a zeroed entry at the tail.
User* AllocUser(Context& ctx);
void FreeUsers(Context& ctx);

// Creates, lists, logs and counts a user. The flags text, when given, is read
// as hexadecimal over the default flags.
User& AddUser(Context& ctx, std::string_view name, uint32_t defaultFlags,
              const std::string_view* flagsText, std::string_view icon);

// Flags written for a user who speaks or changes state, read as hexadecimal;
// 0x10, the flags of an ordinary user, when the text holds no number.
uint32_t SpeakerFlags(std::string_view text);

// Finds the first entry of that name, letter case ignored. Returns the entry
// before it (none for the head) and stores the match, or none, in `entry`.
User* FindUser(Context& ctx, std::string_view name, User*& entry);

// Removes the user's entry (looking it up when `entry` is none) and its line in
// the user list; 1 when both were removed, else 0.
int FreeUser(Context& ctx, std::string_view name, User* entry, User* previous);

// "%s [%s]": a user's line in the user list.
std::string UserListLine(const User& user);

} // namespace robotenv
