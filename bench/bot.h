// The bot side of a benchmark: a loopback connection that logs in and counts
// the lines the server sends.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

// How long a server may stay silent while a scenario waits for its lines.
inline constexpr int kQuietMs = 10000;

// Bytes to write into a descriptor as it takes them, while lines are read.
struct Feed {
    int fd = -1;
    std::string_view data;
    std::size_t written = 0;
};

class Bot {
  public:
    Bot() = default;
    Bot(const Bot&) = delete;
    Bot& operator=(const Bot&) = delete;
    ~Bot() { close(); }

    // Connects to the loopback port, trying again until the deadline; gives up
    // early when `alive` says the server has gone.
    bool connect(int port, Clock::time_point deadline, const std::function<bool()>& alive);
    // Selector byte with echo off, name and password; true once the channel
    // line has arrived. `why` says what did not come.
    bool logIn(const std::string& name, int timeoutMs, std::string& why);
    void close();
    int fd() const { return fd_; }

    bool sendAll(std::string_view data);

    // Reads the server's lines (without CR LF) and hands each to `onLine`,
    // writing `feed` (when given) as its descriptor takes it, until `done`
    // says so. False when the server closed, or sent nothing for kQuietMs.
    bool pump(Feed* feed, const std::function<void(std::string_view)>& onLine,
              const std::function<bool()>& done);
    // Reads and drops lines until the server has been silent for `quietMs`;
    // returns how many it dropped.
    long drain(int quietMs);

  private:
    bool readUntil(std::string_view marker, int timeoutMs);
    // Appends what the socket holds to pending_, waiting for it when blocking.
    bool receive();
    void handLines(const std::function<void(std::string_view)>& onLine);

    int fd_ = -1;
    std::vector<char> chunk_ = std::vector<char>(64 * 1024);
    std::string pending_; // received, not yet handed on
};

} // namespace bench
