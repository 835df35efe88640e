/*
 * Keeps the chat's roster, user list, console, bot status and event log, and tells every watching
 * observer of each change right after it is made. The user list is a view of the roster from
 * firstListed_ on, so clearing the list only moves that index, while setChannel empties both. A
 * logged line gets a time-of-day stamp when a clock is set, goes into the event log ring, into the
 * run log while it is kept, and out to the observers.
 */
#include "session/chat.h"

#include "core/format.h"
#include "platform/clock.h"

#include <algorithm>
#include <cstdio>

namespace robotenv {

std::string UserListLine(const User& user) {
    return FormatLine("%s [%s]", user.name.c_str(), user.icon.c_str());
}

void Chat::watch(ChatObserver& observer) {
    observers_.push_back(&observer);
}

void Chat::unwatch(ChatObserver& observer) {
    // std::erase drops every copy of the pointer, so an observer watched twice goes with one
    // unwatch.
    std::erase(observers_, &observer);
}

void Chat::setChannel(std::string name) {
    channel_ = std::move(name);
    users_.clear();
    firstListed_ = 0;
    for (ChatObserver* o : observers_)
        o->userListCleared();
}

User* Chat::findUser(std::string_view name) {
    for (User& user : users_)
        if (EqualsNoCase(user.name, name))
            return &user;
    return nullptr;
}

User& Chat::addUser(User user) {
    User& added = users_.emplace_back(std::move(user));
    const std::string line = UserListLine(added);
    for (ChatObserver* o : observers_)
        o->userListed(line);
    return added;
}

bool Chat::removeUser(const User& entry) {
    // The index comes from the entry's address within users_, so `entry` has to be one of users()
    // itself and not a copy.
    const auto index = static_cast<std::size_t>(&entry - users_.data());
    users_.erase(users_.begin() + static_cast<std::ptrdiff_t>(index));
    // An entry before firstListed_ is in the roster but not shown; erasing it shifts the shown
    // ones down a slot, so the start moves with them and no observer is told. With firstListed_ 3,
    // removing entry 1 makes it 2.
    if (index < firstListed_) {
        --firstListed_;
        return false;
    }
    // Observers are told the row within the shown list: entry 5 with firstListed_ 3 is row 2.
    const int line = static_cast<int>(index - firstListed_);
    for (ChatObserver* o : observers_)
        o->userUnlisted(line);
    return true;
}

void Chat::clearUserList() {
    // Hides every current entry without erasing it; users added later appear from row 0.
    firstListed_ = users_.size();
    for (ChatObserver* o : observers_)
        o->userListCleared();
}

std::vector<std::string> Chat::userList() const {
    std::vector<std::string> lines;
    for (std::size_t i = firstListed_; i < users_.size(); ++i)
        lines.push_back(UserListLine(users_[i]));
    return lines;
}

void Chat::setMultiChannel(bool on) {
    multiChannel_ = on;
    for (ChatObserver* o : observers_)
        o->multiChannelChanged(on);
}

void Chat::openConsole() {
    consoleOpen_ = true;
    for (ChatObserver* o : observers_)
        o->consoleOpened();
}

void Chat::closeConsole() {
    // The list is emptied before observers hear of the close, and the bot state is reset after, so
    // the status they are told last shows no connection while the port stays.
    clearUserList();
    consoleOpen_ = false;
    for (ChatObserver* o : observers_)
        o->consoleClosed();
    botState_.connected = false;
    botState_.loggedIn = false;
    botState_.address.clear();
    tellBotState();
}

void Chat::setListeningPort(int port) {
    botState_.port = port;
    tellBotState();
}

void Chat::setBotConnected(std::string address) {
    botState_.connected = true;
    botState_.address = std::move(address);
    tellBotState();
}

void Chat::setBotLoggedIn() {
    botState_.loggedIn = true;
    tellBotState();
}

void Chat::tellBotState() {
    for (ChatObserver* o : observers_)
        o->botStateChanged();
}

std::string BotStateText(const Chat& chat) {
    const BotState& bot = chat.botState();
    if (bot.loggedIn)
        return chat.botName() + " logged in from " + bot.address;
    if (bot.connected)
        return "A bot connected from " + bot.address;
    if (bot.port == 0)
        return "Not listening";
    return "Listening on port " + std::to_string(bot.port) + " -- no bot";
}

void Chat::log(std::string_view text) {
    std::string stamped;
    if (timestamps_ != nullptr) {
        const std::int64_t ms = timestamps_->timeOfDayMs();
        char time[32];
        // Splits the time of day into fields: 45296789 ms gives 12:34:56.789; the % 24 wraps the
        // hours.
        std::snprintf(time, sizeof time, "%02d:%02d:%02d.%03d ", static_cast<int>(ms / 3600000 % 24),
                      static_cast<int>(ms / 60000 % 60), static_cast<int>(ms / 1000 % 60),
                      static_cast<int>(ms % 1000));
        stamped.append(time).append(text);
    }
    // Without a clock the text is logged as given, with no copy.
    const std::string_view line = timestamps_ != nullptr ? std::string_view(stamped) : text;
    log_.push(line);
    if (keepingRunLog_)
        runLog_.push(line);
    for (ChatObserver* o : observers_)
        o->logged(line);
}

} // namespace robotenv
