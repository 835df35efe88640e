/*
 * Runs the built server as a child process whose standard streams are pipes, plays a bot against
 * it over loopback TCP, and reads what /proc shows of the child. Each wait turns its timeout into
 * a deadline on entry and passes the shrinking remainder (Left) to every poll, read or sleep, so a
 * loop of short reads stays within the caller's total. Both ServerProcess and BotClient keep bytes
 * read past a line end or suffix in a buffer (outBuf_, kept_), so successive reads on one object
 * pick up where the last stopped. The child is reaped only by waitExit or by the destructor.
 */
#include "e2e/harness.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>

// The child's environment is built from the test's own, read through this.
extern char** environ;

namespace robotenv::e2e {

namespace {

using Clock = std::chrono::steady_clock;

// Time left until `deadline`, clamped at zero so it can go to poll as a non-negative timeout; zero
// also tells callers the deadline has passed.
Ms Left(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<Ms>(deadline - Clock::now());
    return left.count() > 0 ? left : Ms{0};
}

// Port and address in network byte order; port 0 lets bind choose a port.
sockaddr_in Loopback(int port) {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<uint16_t>(port));
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return sa;
}

} // namespace

const std::string& StandardInputName() {
    // Chosen on the first call and kept for the rest of the process.
    static const std::string name =
        std::filesystem::exists("/dev/stdin") ? "/dev/stdin" : "/proc/self/fd/0";
    return name;
}

// Binding port 0 makes the system assign a free port, which getsockname reads back; the socket is
// closed before returning, so the port is free only at that moment.
int FreePort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sa = Loopback(0);
    ::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    socklen_t len = sizeof sa;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len);
    ::close(fd);
    return ntohs(sa.sin_port);
}

int OpenDescriptors(pid_t pid) {
    int n = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd"))
        ++n;
    return n;
}

int Threads(pid_t pid) {
    int n = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task"))
        ++n;
    return n;
}

// The line reads like "VmRSS:   1234 kB"; stol skips the spaces and stops before " kB", giving
// 1234. It returns -1 when the file cannot be opened or has no such line.
long ResidentKb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

std::string Repeat(std::string_view piece, std::size_t times) {
    std::string s;
    s.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i)
        s += piece;
    return s;
}

// O_CLOEXEC keeps every pipe end out of the child except the copies that dup2 makes, since dup2
// clears that flag on the new descriptor.
ServerProcess::ServerProcess(const std::vector<std::string>& args, const std::string& workingDir,
                             bool ownGroup, const std::vector<std::string>& environment) {
    int in[2], out[2], err[2];
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    if (!workingDir.empty())
        posix_spawn_file_actions_addchdir_np(&actions, workingDir.c_str());
    // argv[0] is the binary; the arguments are copied because posix_spawn takes non-const char*,
    // and the copies live past the spawn call.
    std::vector<char*> argv;
    std::string binary = ROBOTENV_BINARY;
    argv.push_back(binary.data());
    std::vector<std::string> copies(args);
    for (std::string& a : copies)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    if (ownGroup) {
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        // A group id of 0 makes the child's group id its own pid.
        posix_spawnattr_setpgroup(&attributes, 0);
    }
    // Given entries come first; an inherited entry is dropped when a given one starts with its
    // "NAME=". For example, with {"LANG=C"} and an inherited "LANG=en_US.UTF-8", only LANG=C
    // reaches the child.
    std::vector<std::string> entries(environment);
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string_view entry(*e);
        const std::string_view name = entry.substr(0, entry.find('=') + 1);
        if (std::none_of(environment.begin(), environment.end(),
                         [name](const std::string& set) { return set.starts_with(name); }))
            entries.emplace_back(entry);
    }
    std::vector<char*> envp;
    for (std::string& entry : entries)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    int rc = ::posix_spawn(&pid_, binary.c_str(), &actions, &attributes, argv.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    // The child's ends are closed here, so the parent sees end of file on out_ and err_ once the
    // child exits, and closing in_ later gives the child end of file on its input.
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    in_ = in[1];
    out_ = out[0];
    err_ = err[0];
    if (rc != 0)
        throw std::runtime_error("cannot start " + binary);
}

// SIGKILL and then waitpid, so that no zombie is left; skipped once waitExit has reaped the child,
// whose pid might be reused by then.
ServerProcess::~ServerProcess() {
    if (!exited_) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    for (int fd : {in_, out_, err_})
        if (fd >= 0)
            ::close(fd);
}

// True both when bytes were appended and when poll timed out with nothing; false only at end of
// file or on a read error. Each call reads at most 4096 bytes.
bool ServerProcess::fill(int fd, std::string& into, Ms timeout) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(timeout.count())) <= 0)
        return true;
    char buf[4096];
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n <= 0)
        return false;
    into.append(buf, static_cast<std::size_t>(n));
    return true;
}

// A complete buffered line is returned without touching the pipe; an unfinished last line stays in
// outBuf_ for later calls.
std::optional<std::string> ServerProcess::readLine(Ms timeout) {
    auto deadline = Clock::now() + timeout;
    for (;;) {
        std::size_t lf = outBuf_.find('\n');
        if (lf != std::string::npos) {
            std::string line = outBuf_.substr(0, lf);
            outBuf_.erase(0, lf + 1);
            return line;
        }
        if (Left(deadline).count() == 0 || !fill(out_, outBuf_, Left(deadline)))
            return std::nullopt;
    }
}

// Lines without `prefix` are consumed and lost; one deadline bounds all the readLine calls
// together.
std::optional<std::string> ServerProcess::waitForLine(std::string_view prefix, Ms timeout) {
    auto deadline = Clock::now() + timeout;
    while (auto line = readLine(Left(deadline)))
        if (line->rfind(prefix, 0) == 0)
            return line;
    return std::nullopt;
}

std::string ServerProcess::waitUntilListening() {
    constexpr std::string_view kLine = "Local address is ";
    auto line = waitForLine(kLine);
    return line ? line->substr(kLine.size()) : std::string();
}

int ServerProcess::waitForChosenPort() {
    auto line = waitForLine("Listening on ");
    if (!line || line->rfind(':') == std::string::npos)
        return -1;
    return std::stoi(line->substr(line->rfind(':') + 1));
}

// While `until` is still missing, it polls in slices of at most 50 ms. Once `until` shows up, the
// deadline passes or `until` is empty, it drains only what is readable at once and stops on the
// first fill that adds nothing, or at end of file. errBuf_ is never cleared, so each call returns
// everything received so far.
std::string ServerProcess::errorOutput(std::string_view until, Ms timeout) {
    auto deadline = Clock::now() + timeout;
    for (;;) {
        bool waiting = !until.empty() && errBuf_.find(until) == std::string::npos &&
                       Left(deadline).count() > 0;
        std::size_t before = errBuf_.size();
        if (!fill(err_, errBuf_, waiting ? std::min(Left(deadline), Ms{50}) : Ms{0}))
            break;
        if (errBuf_.size() == before && !waiting)
            break;
    }
    return errBuf_;
}

// Drains the pipe with zero-timeout fills until a round adds nothing, then splits off the complete
// lines and keeps an unfinished tail.
std::vector<std::string> ServerProcess::takeLines() {
    std::size_t before;
    do {
        before = outBuf_.size();
        fill(out_, outBuf_, Ms{0});
    } while (outBuf_.size() != before);
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t lf; (lf = outBuf_.find('\n', start)) != std::string::npos; start = lf + 1)
        lines.push_back(outBuf_.substr(start, lf - start));
    outBuf_.erase(0, start);
    return lines;
}

// A short write throws instead of writing the rest; a full pipe blocks the call.
void ServerProcess::writeInput(std::string_view text) {
    if (::write(in_, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
        throw std::runtime_error("write to the server's input");
}

// Setting -1 keeps the destructor from closing the descriptor a second time.
void ServerProcess::closeInput() {
    ::close(in_);
    in_ = -1;
}

void ServerProcess::signal(int sig) {
    ::kill(pid_, sig);
}

// Polls every 10 ms. An exit by signal also marks the child as reaped, so the destructor does not
// kill it.
std::optional<int> ServerProcess::waitExit(Ms timeout) {
    auto deadline = Clock::now() + timeout;
    for (;;) {
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            exited_ = true;
            if (WIFEXITED(status))
                return WEXITSTATUS(status);
            return std::nullopt;
        }
        if (Left(deadline).count() == 0)
            return std::nullopt;
        std::this_thread::sleep_for(Ms{10});
    }
}

BotClient::~BotClient() {
    close();
}

// Retries every 20 ms, but only on ECONNREFUSED, that is, while nothing listens yet; any other
// error fails at once. Each attempt takes a new socket, and SO_RCVBUF is set before connecting so
// the handshake already reflects it.
bool BotClient::connect(int port, Ms timeout, int receiveBuffer) {
    auto deadline = Clock::now() + timeout;
    sockaddr_in sa = Loopback(port);
    for (;;) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (receiveBuffer > 0)
            ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
        if (::connect(fd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0)
            return true;
        ::close(fd_);
        fd_ = -1;
        if (errno != ECONNREFUSED || Left(deadline).count() == 0)
            return false;
        std::this_thread::sleep_for(Ms{20});
    }
}

// MSG_NOSIGNAL makes sending on a connection the server closed fail with EPIPE instead of raising
// SIGPIPE in the test.
void BotClient::send(std::string_view bytes) {
    ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
}

void BotClient::shutdownSending() {
    ::shutdown(fd_, SHUT_WR);
}

// Once closed_ is set, it returns false without polling. Only an orderly close (recv 0) or
// ECONNRESET sets closed_; any other recv error returns true and leaves the connection open.
bool BotClient::readSome(std::string& into, Ms timeout) {
    if (closed_)
        return false;
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(timeout.count())) <= 0)
        return true;
    char buf[4096];
    ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
    if (n > 0) {
        into.append(buf, static_cast<std::size_t>(n));
        return true;
    }
    closed_ = n == 0 || errno == ECONNRESET;
    return !closed_;
}

// Starts from kept_. When `suffix` is found, the bytes after it go back to kept_: "A\nB" with
// suffix "\n" returns "A\n" and keeps "B". Otherwise everything read is returned and kept_ stays
// empty.
std::string BotClient::readUntil(std::string_view suffix, Ms timeout) {
    auto deadline = Clock::now() + timeout;
    std::string got = std::exchange(kept_, {});
    std::size_t at;
    while ((at = got.find(suffix)) == std::string::npos && Left(deadline).count() > 0 &&
           readSome(got, Left(deadline))) {
    }
    if (at != std::string::npos) {
        kept_ = got.substr(at + suffix.size());
        got.erase(at + suffix.size());
    }
    return got;
}

std::string BotClient::readBytes(std::size_t count, Ms timeout) {
    auto deadline = Clock::now() + timeout;
    while (kept_.size() < count && Left(deadline).count() > 0 && readSome(kept_, Left(deadline))) {
    }
    std::string got = kept_.substr(0, count);
    kept_.erase(0, got.size());
    return got;
}

// Keeps reading for the whole `duration`; only the end of the connection stops it early.
std::string BotClient::readFor(Ms duration) {
    auto deadline = Clock::now() + duration;
    std::string got = std::exchange(kept_, {});
    while (Left(deadline).count() > 0 && readSome(got, Left(deadline))) {
    }
    return got;
}

// Bytes that arrive meanwhile are thrown away; kept_ is left as it was.
bool BotClient::waitClosed(Ms timeout) {
    auto deadline = Clock::now() + timeout;
    std::string ignored;
    while (!closed_ && Left(deadline).count() > 0)
        readSome(ignored, Left(deadline));
    return closed_;
}

// closed_ is left alone; with fd_ at -1, a second close does nothing.
void BotClient::close() {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

void BotClient::reset() {
    // Linger on with a zero timeout makes close send a reset and drop any unsent data.
    linger abort{1, 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    close();
}

} // namespace robotenv::e2e
