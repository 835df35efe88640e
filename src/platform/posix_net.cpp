#include "platform/posix_net.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

namespace robotenv {

namespace {

// The most a socket's deferred sends hold before they are written anyway.
constexpr std::size_t kDeferredBurst = 64 * 1024;

bool WouldBlock(int error) {
    return error == EAGAIN || error == EWOULDBLOCK;
}

sockaddr_in ToSockaddr(const SockAddrIn& addr) {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(addr.port);
    sa.sin_addr.s_addr = addr.addr;
    return sa;
}

// A handler that closes its own socket drops itself with the socket's state,
// so it runs from a copy.
void Call(std::function<void()> handler) {
    if (handler)
        handler();
}

} // namespace

PosixNet::~PosixNet() {
    flushDeferred();
    for (const auto& entry : sockets_)
        ::close(entry.first);
}

int PosixNet::fail() {
    error_ = errno;
    return SOCKET_ERROR;
}

void PosixNet::updateWatch(Socket s, const State& st) {
    if (watcher_ == nullptr)
        return;
    // A connected socket's close is seen through its readability, so the
    // readable handler alone decides whether it is watched.
    const bool readable = st.handlers.readable && !st.readingPaused;
    // Paused reading waits for writability, which resumes it.
    watcher_->watch(s, readable, !st.unsent.empty() || st.readingPaused);
}

bool PosixNet::readAhead(Socket s, State& st, bool& closed) {
    if (!st.ahead)
        st.ahead = std::make_unique<char[]>(kReadAhead);
    ssize_t n;
    do {
        n = ::recv(s, st.ahead.get(), kReadAhead, 0);
    } while (n < 0 && errno == EINTR);
    // An orderly close with nothing left to read is the peer's close; bytes
    // that came before it are read first. A reset is no close but a failed
    // receive, which the system tells once: the next recv() tells it again.
    closed = n == 0;
    if (n < 0 && errno == ECONNRESET)
        st.receiveError = ECONNRESET;
    if (n <= 0)
        return false;
    st.aheadPos = 0;
    st.aheadLen = static_cast<std::size_t>(n);
    return true;
}

void PosixNet::onReadable(Socket s) {
    auto it = sockets_.find(s);
    if (it == sockets_.end())
        return;
    if (it->second.listening) {
        reportConnectionsFirst();
        it = sockets_.find(s);
        if (it != sockets_.end())
            Call(it->second.handlers.readable);
        return;
    }
    State& st = it->second;
    if (st.aheadLen == 0) {
        bool closed = false;
        if (!readAhead(s, st, closed)) {
            // Without a close handler, the close is met by the next receive.
            if (closed && st.handlers.closed)
                Call(st.handlers.closed);
            else if (closed || !WouldBlock(errno))
                Call(st.handlers.readable);
            return;
        }
    }
    offer(s);
}

void PosixNet::reportConnectionsFirst() {
    std::vector<Socket> connections;
    for (const auto& [s, st] : sockets_)
        if (!st.listening && st.handlers.readable && !st.readingPaused && st.aheadLen == 0)
            connections.push_back(s);
    for (Socket s : connections)
        onReadable(s);
}

void PosixNet::offer(Socket s) {
    // The socket does not tell again about bytes already read from it, so
    // they are offered until taken; a handler that takes none ends the offer.
    for (;;) {
        auto it = sockets_.find(s);
        if (it == sockets_.end())
            break;
        State& st = it->second;
        if (st.unsent.size() >= pauseReadingAt_) {
            st.readingPaused = true;
            updateWatch(s, st);
            break;
        }
        const std::size_t before = st.aheadLen;
        if (before == 0)
            break;
        Call(st.handlers.readable);
        it = sockets_.find(s);
        if (it == sockets_.end() || it->second.aheadLen >= before)
            break;
    }
}

void PosixNet::onWritable(Socket s) {
    auto it = sockets_.find(s);
    if (it == sockets_.end())
        return;
    State& st = it->second;
    if (!flush(s, st)) {
        // Nobody waits for these bytes to report the error to; the receive
        // side sees the broken connection and ends it.
        breakOff(st);
    }
    const bool resume = st.readingPaused && st.unsent.size() < pauseReadingAt_;
    if (resume)
        st.readingPaused = false;
    updateWatch(s, st);
    if (resume)
        offer(s);
}

void PosixNet::flushDeferred() {
    for (Socket s : pending_) {
        auto it = sockets_.find(s);
        if (it == sockets_.end() || !std::exchange(it->second.deferred, false))
            continue;
        State& st = it->second;
        if (!flush(s, st)) {
            breakOff(st);
            st.deferredError = error_;
        }
        if (!st.unsent.empty())
            updateWatch(s, st);
    }
    pending_.clear();
}

void PosixNet::breakOff(State& st) {
    st.unsent.clear();
    st.textEnds.clear();
    st.broken = true;
    st.aheadLen = 0;
}

bool PosixNet::flush(Socket s, State& st) {
    std::size_t done = 0;
    while (done < st.unsent.size()) {
        ssize_t n = ::send(s, st.unsent.data() + done, st.unsent.size() - done, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (WouldBlock(errno))
                break;
            error_ = errno;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    st.unsent.consume(done);
    st.taken += done;
    while (!st.textEnds.empty() && st.textEnds.front() <= st.taken)
        st.textEnds.pop_front();
    return true;
}

namespace {

// Whether the system still holds bytes of the socket's it has not had
// acknowledged: a close now would not lose them, but a reset would.
bool SystemHoldsUnacked(Socket s) {
    int queued = 0;
    return ::ioctl(s, TIOCOUTQ, &queued) == 0 && queued > 0;
}

} // namespace

PosixNet::Unsent PosixNet::sendAndClose(Socket s, std::chrono::milliseconds wait) {
    Unsent left;
    auto it = sockets_.find(s);
    if (it == sockets_.end())
        return left;
    State& st = it->second;
    std::erase(pending_, s);
    st.deferred = false;
    st.aheadLen = 0;
    const auto sendUntil = [&](std::chrono::steady_clock::time_point end, auto done) {
        char scratch[4096];
        while (!st.broken && !done()) {
            if (!flush(s, st)) {
                breakOff(st);
                break;
            }
            // What the peer sends now is answered by nobody; left unread, it
            // would turn the close into a reset that loses what is on its way.
            while (::recv(s, scratch, sizeof scratch, MSG_DONTWAIT) > 0) {
            }
            const auto now = std::chrono::steady_clock::now();
            if (done() || now >= end)
                break;
            pollfd p{s, static_cast<short>(POLLIN | (st.unsent.empty() ? 0 : POLLOUT)), 0};
            // The system's own queue drains without an event to wait for.
            const auto slice = std::min<std::chrono::steady_clock::duration>(
                end - now, std::chrono::milliseconds(10));
            ::poll(&p, 1,
                   static_cast<int>(
                       std::chrono::duration_cast<std::chrono::milliseconds>(slice).count()) +
                       1);
        }
    };
    const auto began = std::chrono::steady_clock::now();
    sendUntil(began + wait, [&] { return st.unsent.empty() && !SystemHoldsUnacked(s); });
    if (!st.unsent.empty() && !st.broken) {
        // The text begun goes out whole; the ones after it do not go at all.
        const std::size_t begunEnds = st.textEnds.empty() ? st.taken : st.textEnds.front();
        const std::size_t keep = begunEnds - st.taken;
        const std::string_view dropped(st.unsent.data() + keep, st.unsent.size() - keep);
        left.bytes = dropped.size();
        left.lines = static_cast<std::size_t>(std::count(dropped.begin(), dropped.end(), '\n'));
        ByteQueue begun;
        begun.append(st.unsent.data(), keep);
        st.unsent = std::move(begun);
        st.textEnds.clear();
        if (keep > 0)
            st.textEnds.push_back(begunEnds);
        sendUntil(std::chrono::steady_clock::now() + wait, [&] { return st.unsent.empty(); });
    }
    close(s);
    return left;
}

int PosixNet::send(Socket s, const char* data, int len) {
    auto it = sockets_.find(s);
    if (it == sockets_.end()) {
        error_ = EBADF;
        return SOCKET_ERROR;
    }
    if (len <= 0)
        return 0;
    State& st = it->second;
    if (st.deferredError != 0) {
        error_ = std::exchange(st.deferredError, 0);
        return SOCKET_ERROR;
    }
    // A text is taken whole or refused whole, so the bot never sees part of one.
    if (st.unsent.size() + static_cast<std::size_t>(len) > sendQueueLimit_) {
        error_ = ENOBUFS;
        return SOCKET_ERROR;
    }
    const bool waitingForRoom = !st.unsent.empty() && !st.deferred;
    st.unsent.append(data, static_cast<std::size_t>(len));
    st.textEnds.push_back(st.taken + st.unsent.size());
    if (waitingForRoom)
        return len; // behind bytes the socket has no room for yet; they go first
    if (deferred_ && !st.broken) {
        if (!st.deferred) {
            st.deferred = true;
            pending_.push_back(s);
        }
        // A loop that stays busy may not reach its flush for a long time; a
        // burst is not held back past this, so it never fills the queue.
        if (st.unsent.size() < kDeferredBurst)
            return len;
        st.deferred = false;
    }
    if (!flush(s, st)) {
        breakOff(st);
        return SOCKET_ERROR;
    }
    if (!st.unsent.empty())
        updateWatch(s, st);
    return len;
}

int PosixNet::recv(Socket s, char* buf, int len) {
    auto it = sockets_.find(s);
    if (it != sockets_.end() && it->second.aheadLen > 0) {
        State& st = it->second;
        const std::size_t n = std::min(st.aheadLen, static_cast<std::size_t>(std::max(len, 0)));
        std::memcpy(buf, st.ahead.get() + st.aheadPos, n);
        st.aheadPos += n;
        st.aheadLen -= n;
        return static_cast<int>(n);
    }
    if (it != sockets_.end() && it->second.receiveError != 0) {
        error_ = it->second.receiveError;
        return SOCKET_ERROR;
    }
    for (;;) {
        ssize_t n = ::recv(s, buf, static_cast<std::size_t>(len), 0);
        if (n >= 0)
            return static_cast<int>(n);
        if (errno != EINTR)
            return fail();
    }
}

int PosixNet::close(Socket s) {
    auto it = sockets_.find(s);
    if (it == sockets_.end()) {
        error_ = EBADF;
        return SOCKET_ERROR;
    }
    // Deferred bytes go out before the close, as they would have without
    // deferring; bytes that wait for a slow reader are dropped either way.
    if (std::erase(pending_, s) > 0)
        flush(s, it->second);
    // Closing with bytes unread resets the connection; bytes read ahead but
    // not taken are unread all the same.
    if (it->second.aheadLen > 0) {
        linger reset{1, 0};
        ::setsockopt(s, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    }
    if (watcher_ != nullptr)
        watcher_->forget(s);
    sockets_.erase(it);
    return ::close(s) == 0 ? 0 : fail();
}

int PosixNet::reset(Socket s) {
    if (sockets_.find(s) == sockets_.end()) {
        error_ = EBADF;
        return SOCKET_ERROR;
    }
    linger reset{1, 0};
    ::setsockopt(s, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    return close(s);
}

Socket PosixNet::socketTcp() {
    Socket s = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
    if (s < 0) {
        fail();
        return INVALID_SOCKET;
    }
    // A restart must not wait for the last bot's connection to time out.
    int on = 1;
    ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockets_[s] = State{};
    return s;
}

int PosixNet::getHostName(std::string& name) {
    char buf[256] = {};
    if (::gethostname(buf, sizeof buf - 1) != 0)
        return fail();
    name = buf;
    return 0;
}

bool PosixNet::resolve(const std::string& name, uint32_t& netOrderAddr) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* result = nullptr;
    int rc = ::getaddrinfo(name.c_str(), nullptr, &hints, &result);
    if (rc != 0 || result == nullptr) {
        error_ = rc == EAI_SYSTEM ? errno : rc;
        return false;
    }
    netOrderAddr = reinterpret_cast<const sockaddr_in*>(result->ai_addr)->sin_addr.s_addr;
    ::freeaddrinfo(result);
    return true;
}

int PosixNet::bind(Socket s, const SockAddrIn& addr) {
    sockaddr_in sa = ToSockaddr(addr);
    return ::bind(s, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) == 0 ? 0 : fail();
}

int PosixNet::listen(Socket s, int backlog) {
    if (::listen(s, backlog) != 0)
        return fail();
    auto it = sockets_.find(s);
    if (it != sockets_.end())
        it->second.listening = true;
    return 0;
}

int PosixNet::boundAddress(Socket s, SockAddrIn& addr) {
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    if (::getsockname(s, reinterpret_cast<sockaddr*>(&sa), &len) != 0)
        return fail();
    addr.port = ntohs(sa.sin_port);
    addr.addr = sa.sin_addr.s_addr;
    return 0;
}

Socket PosixNet::accept(Socket s, SockAddrIn& peer) {
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    Socket c;
    do {
        c = ::accept4(s, reinterpret_cast<sockaddr*>(&sa), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
    } while (c < 0 && errno == EINTR);
    if (c < 0) {
        fail();
        return INVALID_SOCKET;
    }
    // Every line goes out in one write; it should not wait for the last one's
    // acknowledgement.
    int on = 1;
    ::setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    sockets_[c] = State{};
    peer.port = ntohs(sa.sin_port);
    peer.addr = sa.sin_addr.s_addr;
    return c;
}

void PosixNet::watch(Socket s, SocketHandlers handlers) {
    auto it = sockets_.find(s);
    if (it == sockets_.end())
        return;
    State& st = it->second;
    st.handlers = std::move(handlers);
    updateWatch(s, st);
    if (!st.listening && st.handlers.readable && !st.readingPaused && st.aheadLen > 0)
        offer(s);
}

} // namespace robotenv
