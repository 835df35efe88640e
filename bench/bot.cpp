/*
 * Gives the benchmarks a client connection over loopback. connect retries until a server listens,
 * and logIn walks the login dialogue through readUntil. readUntil, pump and drain all read through
 * receive into pending_, from which handLines cuts complete lines. pending_ is shared by every
 * reader, so bytes that arrive after a login marker wait there for the first pump. Blocking reads
 * end after kQuietMs of silence. pump makes both descriptors non-blocking only while it writes a
 * feed.
 */
#include "bot.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace bench {

namespace {

// The line that ends a login; it is matched with its CR LF, so logIn waits until the whole of it
// has arrived.
constexpr std::string_view kChannelLine = "1007 CHANNEL \"Public Chat 1\"\r\n";

// Clamped at zero so that a passed deadline makes poll return at once, where a negative timeout
// would make it wait without end.
int MillisecondsUntil(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

} // namespace

// Each attempt opens a fresh socket, because a failed one is closed again by close(), and waits 20
// ms before the next. The receive timeout of kQuietMs / 1000 = 10 s makes a blocking recv fail
// after that much silence.
bool Bot::connect(int port, Clock::time_point deadline, const std::function<bool()>& alive) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    while (Clock::now() < deadline && alive()) {
        fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
            int on = 1;
            setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
            timeval quiet{kQuietMs / 1000, 0};
            setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &quiet, sizeof quiet);
            return true;
        }
        close();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// Also empties pending_, so bytes from an old connection never reach the lines of the next one;
// fd_ = -1 makes a second call do nothing.
void Bot::close() {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    pending_.clear();
}

// Loops because send may take only part of the data; MSG_NOSIGNAL turns a closed peer into an
// error return instead of SIGPIPE.
bool Bot::sendAll(std::string_view data) {
    while (!data.empty()) {
        ssize_t n = send(fd_, data.data(), data.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// True when bytes were appended. EAGAIN counts as success only on a non-blocking socket, as inside
// pump's feed loop. On a blocking socket it means the SO_RCVTIMEO timeout ran out, and a return of
// zero means the server closed; both give false.
bool Bot::receive() {
    ssize_t n;
    do
        n = recv(fd_, chunk_.data(), chunk_.size(), 0);
    while (n < 0 && errno == EINTR);
    if (n > 0)
        pending_.append(chunk_.data(), static_cast<std::size_t>(n));
    return n > 0 || (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) &&
                     (fcntl(fd_, F_GETFL) & O_NONBLOCK) != 0);
}

// Consumes pending_ up to and including the first marker and keeps what follows. For example
// "xxUsername:abc" with marker "Username:" leaves "abc". False when the deadline passes or the
// server closes first.
bool Bot::readUntil(std::string_view marker, int timeoutMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        std::size_t at = pending_.find(marker);
        if (at != std::string::npos) {
            pending_.erase(0, at + marker.size());
            return true;
        }
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, MillisecondsUntil(deadline)) <= 0 || !receive())
            return false;
    }
}

bool Bot::logIn(const std::string& name, int timeoutMs, std::string& why) {
    // The selector byte must come alone: whatever shares its chunk is dropped.
    if (!sendAll("\x03\x04") || !readUntil("Username:", timeoutMs)) {
        why = "no login banner";
        return false;
    }
    if (!sendAll(name + "\r\n") || !readUntil("Password:", timeoutMs)) {
        why = "no password prompt";
        return false;
    }
    if (!sendAll("bench\r\n") || !readUntil(kChannelLine, timeoutMs)) {
        why = "no channel line after the password";
        return false;
    }
    return true;
}

// Hands each LF-terminated line to onLine, then erases all that was handed in one step. For
// example "ab CR LF cd" gives "ab" and keeps "cd" for the next chunk. The views point into
// pending_, so onLine must copy whatever it keeps.
void Bot::handLines(const std::function<void(std::string_view)>& onLine) {
    std::size_t start = 0;
    for (;;) {
        const char* lf = static_cast<const char*>(
            std::memchr(pending_.data() + start, '\n', pending_.size() - start));
        if (lf == nullptr)
            break;
        std::string_view line(pending_.data() + start,
                              static_cast<std::size_t>(lf - pending_.data()) - start);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        onLine(line);
        start = static_cast<std::size_t>(lf - pending_.data()) + 1;
    }
    pending_.erase(0, start);
}

bool Bot::pump(Feed* feed, const std::function<void(std::string_view)>& onLine,
               const std::function<bool()>& done) {
    handLines(onLine);
    if (feed == nullptr) {
        // A blocking receive: one system call per wake-up, as a bot makes it.
        while (!done()) {
            if (!receive())
                return false;
            handLines(onLine);
        }
        return true;
    }
    // Both descriptors go non-blocking so that a write takes only what fits and receive returns on
    // EAGAIN; one loop can then alternate writing and reading without blocking on either. The
    // saved flags are put back at the end.
    const int socketFlags = fcntl(fd_, F_GETFL);
    const int feedFlags = fcntl(feed->fd, F_GETFL);
    fcntl(fd_, F_SETFL, socketFlags | O_NONBLOCK);
    fcntl(feed->fd, F_SETFL, feedFlags | O_NONBLOCK);
    bool ok = true;
    while (ok && !done()) {
        const bool writing = feed->written < feed->data.size();
        // When the feed descriptor is the socket itself, one entry watches both directions;
        // otherwise the second entry is polled only while bytes remain to write.
        pollfd p[2] = {{fd_, POLLIN, 0}, {feed->fd, POLLOUT, 0}};
        if (feed->fd == fd_ && writing)
            p[0].events |= POLLOUT;
        const nfds_t n = writing && feed->fd != fd_ ? 2 : 1;
        if (poll(p, n, kQuietMs) <= 0) {
            ok = false;
            break;
        }
        if ((p[0].revents & POLLOUT) || (n == 2 && (p[1].revents & (POLLOUT | POLLERR)))) {
            ssize_t w = write(feed->fd, feed->data.data() + feed->written,
                              feed->data.size() - feed->written);
            if (w < 0 && errno != EAGAIN && errno != EINTR)
                ok = false;
            if (w > 0)
                feed->written += static_cast<std::size_t>(w);
        }
        if (p[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            ok = receive();
            handLines(onLine);
        }
    }
    fcntl(fd_, F_SETFL, socketFlags);
    fcntl(feed->fd, F_SETFL, feedFlags);
    return ok;
}

long Bot::drain(int quietMs) {
    long lines = 0;
    for (;;) {
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, quietMs) <= 0 || !receive())
            break;
        handLines([&](std::string_view) { ++lines; });
    }
    return lines;
}

} // namespace bench
