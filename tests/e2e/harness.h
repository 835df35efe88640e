// Helpers for end-to-end tests: the built server as a child process, and a bot
// that talks to it over loopback TCP.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace robotenv::e2e {

using Ms = std::chrono::milliseconds;
inline constexpr Ms kWait{5000};

// A loopback TCP port that nothing listens on at the moment of asking. Another
// process may take it before it is used: a server that only needs some port
// is started on port 0 instead (ServerProcess::waitForChosenPort).
int FreePort();

// Standard input by name, a pipe under the tests: /dev/stdin where the system
// makes that name, else what it stands for (a bare chroot has no /dev/stdin).
const std::string& StandardInputName();

// What /proc shows of a running process: its open descriptors, and its
// resident size in kB (-1 when it cannot be read).
int OpenDescriptors(pid_t pid);
long ResidentKb(pid_t pid);
// The threads of process `pid`.
int Threads(pid_t pid);

// `piece` `times` over.
std::string Repeat(std::string_view piece, std::size_t times);

// The server binary (ROBOTENV_BINARY) with `args`, its standard streams on
// pipes, in `workingDir` when one is given; with `ownGroup`, in a process
// group of its own, which its pid names; with `environment`'s "NAME=value"
// entries set on top of the test's.
class ServerProcess {
  public:
    explicit ServerProcess(const std::vector<std::string>& args,
                           const std::string& workingDir = {}, bool ownGroup = false,
                           const std::vector<std::string>& environment = {});
    // Kills the server if it still runs.
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    // The next line of standard output without its line end; none when no
    // line came in time or the output ended.
    std::optional<std::string> readLine(Ms timeout = kWait);
    // Reads lines until one begins with `prefix`; that line, or none.
    std::optional<std::string> waitForLine(std::string_view prefix, Ms timeout = kWait);
    // Waits for the local address line and returns the address it shows.
    std::string waitUntilListening();
    // For a server started on port 0: waits for its "Listening on" line and
    // returns the port the system chose, or -1 when none came. Unlike a port
    // found free and then handed over, no other test can take it meanwhile.
    int waitForChosenPort();
    // Standard error so far; when `until` is given, after waiting up to
    // `timeout` for it to show up.
    std::string errorOutput(std::string_view until = {}, Ms timeout = kWait);

    // Every complete line of standard output that has arrived, without
    // waiting. A test that lets the server log much must keep taking them:
    // a full pipe would hold the server up.
    std::vector<std::string> takeLines();

    void writeInput(std::string_view text);
    void closeInput();
    void signal(int sig);
    // The exit code once the process ends; none when it runs on after
    // `timeout` or was ended by a signal.
    std::optional<int> waitExit(Ms timeout = kWait);
    pid_t pid() const { return pid_; }

  private:
    bool fill(int fd, std::string& into, Ms timeout);

    pid_t pid_ = -1;
    int in_ = -1;
    int out_ = -1;
    int err_ = -1;
    std::string outBuf_;
    std::string errBuf_;
    bool exited_ = false;
};

// A bot's side of a connection. A reset from the server counts as its close:
// a server that closes a socket with unread bytes sends one.
class BotClient {
  public:
    BotClient() = default;
    ~BotClient();
    BotClient(const BotClient&) = delete;
    BotClient& operator=(const BotClient&) = delete;

    // Connects to 127.0.0.1:port, trying again while nothing listens yet;
    // with `receiveBuffer` bytes of the system's receive buffer at most, so
    // that a bot that reads slowly soon holds the server's bytes back.
    bool connect(int port, Ms timeout = kWait, int receiveBuffer = 0);
    // Whether the server has closed the connection (or reset it).
    bool closed() const { return closed_; }
    void send(std::string_view bytes);
    // Ends the sending side only: the server sees the close, the bot still reads.
    void shutdownSending();
    // What arrived up to the first `suffix`, which ends it; what came after
    // stays for the next read. Without `suffix` in time: all that came.
    std::string readUntil(std::string_view suffix, Ms timeout = kWait);
    // Exactly the next `count` bytes, or fewer when they do not come in time;
    // what came after them stays for the next read.
    std::string readBytes(std::size_t count, Ms timeout = kWait);
    // Everything that arrives within `duration`, and what was kept before.
    std::string readFor(Ms duration);
    // True when the server closes the connection within `timeout`.
    bool waitClosed(Ms timeout = kWait);
    void close();
    // Ends the connection with a reset instead of an orderly close.
    void reset();

  private:
    // Reads what is there within `timeout`; false when the connection ended.
    bool readSome(std::string& into, Ms timeout);

    int fd_ = -1;
    bool closed_ = false;
    std::string kept_;
};

} // namespace robotenv::e2e
