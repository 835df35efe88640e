// The sockets interface over POSIX non-blocking IPv4 sockets. Readiness comes
// from whatever event loop drives the program: it watches the sockets that
// PosixNet asks it to and calls onReadable/onWritable back.
#pragma once

#include "platform/net.h"

#include <chrono>
#include <cstddef>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace robotenv {

// The event loop's side: which sockets to watch for what.
class SocketWatcher {
  public:
    virtual ~SocketWatcher() = default;
    virtual void watch(Socket s, bool readable, bool writable) = 0;
    // The socket is about to be closed; its number may come back for another.
    virtual void forget(Socket s) = 0;
};

class PosixNet : public Net {
  public:
    // Bytes a slow reader may leave unsent before send() refuses more.
    static constexpr std::size_t kSendQueueLimit = 4 * 1024 * 1024;
    // Bytes taken from a readable socket at once; recv() hands them out.
    static constexpr std::size_t kReadAhead = 64 * 1024;

    explicit PosixNet(std::size_t sendQueueLimit = kSendQueueLimit)
        : sendQueueLimit_(sendQueueLimit), pauseReadingAt_(sendQueueLimit / 4) {}
    ~PosixNet() override;
    PosixNet(const PosixNet&) = delete;
    PosixNet& operator=(const PosixNet&) = delete;

    void setWatcher(SocketWatcher* watcher) { watcher_ = watcher; }

    // Called by the event loop for a watched socket. A connected socket's
    // bytes are read ahead in one go and offered to its readable handler again
    // and again while it takes them. While a quarter of the send queue limit
    // waits unsent, the socket's bytes wait too: a bot that sends faster than
    // it reads the answers slows down rather than losing answers.
    void onReadable(Socket s);
    void onWritable(Socket s);

    // While deferring, send() only queues the bytes and flushDeferred() writes
    // them: an event loop that flushes once per turn sends a burst of lines in
    // one write instead of one write per line.
    void setDeferred(bool deferred) { deferred_ = deferred; }
    void flushDeferred();

    // What an ending connection could not send in its time: whole texts,
    // the lines among them and their bytes.
    struct Unsent {
        std::size_t lines = 0;
        std::size_t bytes = 0;
    };
    // At the server's end: sends what waits for `s` before closing it, for
    // `wait` at most, reading and dropping what the peer sends meanwhile so
    // that the close is no reset. A text is never cut: one begun goes out
    // whole, given `wait` once more, and those not begun are dropped whole.
    Unsent sendAndClose(Socket s, std::chrono::milliseconds wait);

    int send(Socket s, const char* data, int len) override;
    int recv(Socket s, char* buf, int len) override;
    int close(Socket s) override;
    // What was sent before it goes out first, as before a close.
    int reset(Socket s) override;
    int lastError() const override { return error_; }
    Socket socketTcp() override;
    int getHostName(std::string& name) override;
    bool resolve(const std::string& name, uint32_t& netOrderAddr) override;
    int bind(Socket s, const SockAddrIn& addr) override;
    int listen(Socket s, int backlog) override;
    int boundAddress(Socket s, SockAddrIn& addr) override;
    Socket accept(Socket s, SockAddrIn& peer) override;
    // Bytes read ahead and not yet taken are offered to the new readable
    // handler at once: the socket will not tell of them again.
    void watch(Socket s, SocketHandlers handlers) override;

  private:
    // Bytes in order. Taking them from the front moves nothing; the room they
    // leave is reclaimed once it is half the buffer, so a long queue drained a
    // little at a time is not moved again and again.
    class ByteQueue {
      public:
        std::size_t size() const { return bytes_.size() - front_; }
        bool empty() const { return size() == 0; }
        const char* data() const { return bytes_.data() + front_; }
        void append(const char* data, std::size_t n) { bytes_.append(data, n); }
        void clear() {
            bytes_.clear();
            front_ = 0;
        }
        void consume(std::size_t n) {
            front_ += n;
            if (front_ == bytes_.size()) {
                clear();
            } else if (front_ >= bytes_.size() / 2) {
                bytes_.erase(0, front_);
                front_ = 0;
            }
        }

      private:
        std::string bytes_;
        std::size_t front_ = 0;
    };

    struct State {
        bool listening = false;
        SocketHandlers handlers;
        ByteQueue unsent; // bytes the socket has not yet taken, in order
        // Where each text in `unsent` ends, counted in bytes from the
        // connection's first, and how many bytes the socket has taken.
        std::deque<std::size_t> textEnds;
        std::size_t taken = 0;
        // A deferred write failed: its error is the next send's answer, and
        // from then on sends write at once, so each failure after it is
        // reported by the send that meets it, as without deferring.
        bool broken = false;
        int deferredError = 0;
        // The unsent bytes wait for flushDeferred, not for the socket's room.
        bool deferred = false;
        // Bytes read from the socket that recv() has not handed out yet:
        // ahead[aheadPos] .. ahead[aheadPos + aheadLen - 1].
        std::unique_ptr<char[]> ahead;
        std::size_t aheadPos = 0;
        std::size_t aheadLen = 0;
        bool readingPaused = false;
        // A reset met while reading ahead, for recv() to report.
        int receiveError = 0;
    };

    int fail();
    // Reads what the socket holds into its read-ahead; false when it holds
    // nothing, with `closed` telling whether the peer has closed or reset.
    bool readAhead(Socket s, State& st, bool& closed);
    // Before a listener's readiness, what the watched connections already hold
    // is reported, their closes included: a bot that leaves just before the
    // next one connects is gone by the time the newcomer is seen, and the
    // newcomer is not taken for a second bot.
    void reportConnectionsFirst();
    // Hands the read-ahead bytes to the readable handler while it takes them.
    void offer(Socket s);
    void updateWatch(Socket s, const State& st);
    // Writes as much of the unsent bytes as the socket takes; false on a socket error.
    bool flush(Socket s, State& st);
    // After a socket error on writing: the bytes waiting to be sent are lost,
    // and so are the bytes read ahead, as the system drops what was not read
    // of a reset connection; the next receive meets the error. The peer is
    // gone, so none of its lines is worth answering.
    void breakOff(State& st);

    std::size_t sendQueueLimit_;
    std::size_t pauseReadingAt_;
    SocketWatcher* watcher_ = nullptr;
    std::map<Socket, State> sockets_;
    bool deferred_ = false;
    std::vector<Socket> pending_; // sockets whose queued bytes wait for flushDeferred
    int error_ = 0;
};

} // namespace robotenv
