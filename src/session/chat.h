// The chat as the operator sees it: the channel the bot is in and the users in
// it, the user count the bot is told, the "Multi-channel" box, whether the
// console is open, the event log and the user list. The window and the headless
// front end show it and are told of every change; nothing here knows of them.
// Owned by the thread that runs the event loop; logging checks it in debug
// builds.
#pragma once

#include "core/format.h"
#include "session/line_ring.h"
#include "session/run_log.h"

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace robotenv {

// What a user's name (the bot's too), icon tag and channel name hold; longer
// ones are cut.
inline constexpr std::size_t kMaxUserName = 15;
inline constexpr std::size_t kMaxIcon = 7;
inline constexpr std::size_t kMaxChannel = 31;

// The channel every bot lands in as it logs in.
inline constexpr std::string_view kFirstChannel = "Public Chat 1";

// The event log keeps its last kEventLogLines lines.
inline constexpr int kEventLogLines = 90;
// The run's log is kept, for saving, to its last kRunLogLines lines, and to
// the last kRunLogBytes bytes of their text.
inline constexpr std::size_t kRunLogLines = 100000;
inline constexpr std::size_t kRunLogBytes = 4 * 1024 * 1024;

// The bot's connection, as the status bar shows it.
struct BotState {
    // The port listened on; 0 before the server listens.
    int port = 0;
    bool connected = false;
    bool loggedIn = false;
    // The bot's address, a dotted quad, while it is connected.
    std::string address;
};

struct User {
    std::string name;
    std::string icon;
    uint32_t flags = 0;
};

// "NAME [ICON]": a user's line in the user list.
std::string UserListLine(const User& user);

class Chat;
class Clock;

// "Listening on port 6112 -- no bot", "A bot connected from 127.0.0.1",
// "Bob logged in from 127.0.0.1".
std::string BotStateText(const Chat& chat);

// Told of each change as it is made.
class ChatObserver {
  public:
    virtual ~ChatObserver() = default;
    // A line was added to the end of the event log; when it held
    // kEventLogLines lines already, its first is gone.
    virtual void logged(std::string_view /*line*/) {}
    // A line was added to the end of the user list, or the one at `index`
    // removed, or all of them.
    virtual void userListed(std::string_view /*line*/) {}
    virtual void userUnlisted(int /*index*/) {}
    virtual void userListCleared() {}
    virtual void multiChannelChanged(bool /*on*/) {}
    // The console opens as a bot connects and closes as it goes.
    virtual void consoleOpened() {}
    virtual void consoleClosed() {}
    virtual void botStateChanged() {}
};

class Chat {
  public:
    Chat() : log_(kEventLogLines, kMaxLogLine), runLog_(kRunLogLines, kRunLogBytes) {}
    Chat(const Chat&) = delete;
    Chat& operator=(const Chat&) = delete;

    const std::thread::id ownerThread = std::this_thread::get_id();

    void watch(ChatObserver& observer);
    void unwatch(ChatObserver& observer);

    const std::string& botName() const { return botName_; }
    void setBotName(std::string name) { botName_ = std::move(name); }

    const std::string& channel() const { return channel_; }
    // The bot is in the channel `name` with nobody, not even itself.
    void setChannel(std::string name);

    // The users in order of creation. A vector: a channel holds a handful of
    // users. Adding or removing a user moves the others, so a found entry is
    // used before the roster changes again.
    const std::vector<User>& users() const { return users_; }
    // The first entry of that name, letter case ignored; none when there is none.
    User* findUser(std::string_view name);
    // Adds a user at the end of the roster and of the user list. Throws
    // std::bad_alloc, with nothing changed, when memory runs out.
    User& addUser(User user);
    // Removes `entry`, one of users(); true when the user list showed it.
    bool removeUser(const User& entry);
    // Empties the user list; the roster keeps its entries.
    void clearUserList();
    // The user list's lines, top first.
    std::vector<std::string> userList() const;

    // The number of users the bot is told there are.
    int userCount() const { return userCount_; }
    void setUserCount(int count) { userCount_ = count; }

    bool multiChannel() const { return multiChannel_; }
    void setMultiChannel(bool on);

    // Whether the bot's own user line follows each channel line.
    bool listsBot() const { return listsBot_; }
    void setListsBot(bool on) { listsBot_ = on; }

    bool consoleOpen() const { return consoleOpen_; }
    void openConsole();
    // Closes the console and empties the user list.
    void closeConsole();

    const BotState& botState() const { return botState_; }
    void setListeningPort(int port);
    void setBotConnected(std::string address);
    void setBotLoggedIn();

    // Adds a line, as it stands, to the event log; with a clock for its
    // timestamps, after the time of day, "HH:MM:SS.mmm ".
    void log(std::string_view line);
    const LineRing& logLines() const { return log_; }
    // Every line of the run so far, within the run log's bounds.
    // Keeps every line from now on for saving, as only a window offers; a
    // headless server or a suite's run spends nothing on it.
    void keepRunLog() { keepingRunLog_ = true; }
    const std::deque<std::string>& runLog() const { return runLog_.lines(); }
    // Whether the lines that begin with "DEBUG: " are logged.
    bool debug() const { return debug_; }
    // Lines are logged after the time `clock` gives from now on; none when null.
    void setTimestamps(const Clock* clock) { timestamps_ = clock; }
    void setDebug(bool on) { debug_ = on; }

  private:
    std::vector<ChatObserver*> observers_;
    std::string botName_;
    std::string channel_;
    std::vector<User> users_;
    // The user list shows the roster from this entry on: it is emptied when
    // the bot leaves, while the roster lasts until the next channel.
    std::size_t firstListed_ = 0;
    int userCount_ = 0;
    bool multiChannel_ = false;
    bool listsBot_ = false;
    bool consoleOpen_ = false;
    LineRing log_;
    RunLog runLog_;
    bool keepingRunLog_ = false;
    bool debug_ = false;
    const Clock* timestamps_ = nullptr;
    BotState botState_;
    void tellBotState();
};

} // namespace robotenv
