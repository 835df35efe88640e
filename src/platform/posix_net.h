// The sockets interface over POSIX non-blocking IPv4 sockets. Readiness comes
// from whatever event loop drives the program: it watches the sockets that
// PosixNet asks it to and calls onReadable/onWritable back.
#pragma once

#include "platform/net.h"

#include <cstddef>
#include <functional>
#include <map>
#include <string>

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

    explicit PosixNet(std::size_t sendQueueLimit = kSendQueueLimit)
        : sendQueueLimit_(sendQueueLimit) {}
    ~PosixNet() override;
    PosixNet(const PosixNet&) = delete;
    PosixNet& operator=(const PosixNet&) = delete;

    // Receives a readiness notification: the socket and one FD_* event.
    std::function<void(Socket, int)> onReady;
    void setWatcher(SocketWatcher* watcher) { watcher_ = watcher; }

    // Called by the event loop for a watched socket.
    void onReadable(Socket s);
    void onWritable(Socket s);

    int send(Socket s, const char* data, int len) override;
    int recv(Socket s, char* buf, int len) override;
    int close(Socket s) override;
    int lastError() const override { return error_; }
    Socket socketTcp() override;
    int getHostName(std::string& name) override;
    bool resolve(const std::string& name, uint32_t& netOrderAddr) override;
    int bind(Socket s, const SockAddrIn& addr) override;
    int listen(Socket s, int backlog) override;
    Socket accept(Socket s, SockAddrIn& peer) override;
    bool asyncSelect(Socket s, int events) override;
    int pollReadable(const Socket* in, int n, bool* readable) override;

  private:
    struct State {
        bool listening = false;
        int events = 0;
        std::string unsent; // bytes the socket has not yet taken, in order
    };

    int fail();
    void updateWatch(Socket s, const State& st);
    // Writes as much of the unsent bytes as the socket takes; false on a socket error.
    bool flush(Socket s, State& st);

    std::size_t sendQueueLimit_;
    SocketWatcher* watcher_ = nullptr;
    std::map<Socket, State> sockets_;
    int error_ = 0;
};

} // namespace robotenv
