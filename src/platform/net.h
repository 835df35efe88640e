// The sockets interface as the bot link uses it. Sockets are small integers;
// errors are reported as SOCKET_ERROR with the code in lastError().
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <sys/socket.h>

namespace robotenv {

using Socket = int;
constexpr Socket INVALID_SOCKET = -1;
constexpr int SOCKET_ERROR = -1;
// The longest queue of waiting connections the system keeps, for listen().
constexpr int kSystemBacklog = SOMAXCONN;

// An IPv4 address and port; the address in network order, so its first byte in
// memory is the first octet.
struct SockAddrIn {
    uint16_t port = 0;
    uint32_t addr = 0;
};

// An address in network order in dotted decimal notation: "10.0.0.10".
std::string AddressText(uint32_t netOrderAddr);

// Dotted decimal notation to an address in network order; 255.255.255.255
// (the "no address" value) when the text is no such address.
uint32_t ParseDottedQuad(const std::string& text);

// The system's description of a code that Net::lastError() gave; empty when
// it has none.
std::string ErrorDescription(int code);

// What the event loop calls when a socket is ready. A handler may close the
// socket it serves.
struct SocketHandlers {
    // A listener: a connection waits to be accepted. A connection: bytes wait,
    // or an error that the next receive meets.
    std::function<void()> readable{};
    // A connection's peer has closed and left nothing to read.
    std::function<void()> closed{};
};

class Net {
  public:
    virtual ~Net() = default;

    // The bot connection. send() hands the bytes to the connection in full or
    // fails: a slow reader's bytes are kept in order and sent when it reads.
    virtual int send(Socket s, const char* data, int len) = 0;
    virtual int recv(Socket s, char* buf, int len) = 0;
    virtual int close(Socket s) = 0;
    // Ends the connection with a reset instead of an orderly close: the
    // peer's next receive fails with "connection reset".
    virtual int reset(Socket s) = 0;
    // The code of the last failed operation, in the platform's own numbering.
    virtual int lastError() const = 0;

    // The listener.
    virtual Socket socketTcp() = 0;
    virtual int getHostName(std::string& name) = 0;
    // Resolves a host name to its first IPv4 address; false when it cannot.
    virtual bool resolve(const std::string& name, uint32_t& netOrderAddr) = 0;
    virtual int bind(Socket s, const SockAddrIn& addr) = 0;
    virtual int listen(Socket s, int backlog) = 0;
    // The address and port a socket is bound to: the port the system chose
    // for a bind to port 0.
    virtual int boundAddress(Socket s, SockAddrIn& addr) = 0;
    virtual Socket accept(Socket s, SockAddrIn& peer) = 0;
    // From now on the socket's readiness is handed to `handlers`, until it is
    // closed or watched with others; a socket without a readable handler is
    // not watched.
    virtual void watch(Socket s, SocketHandlers handlers) = 0;
};

} // namespace robotenv
