// The sockets interface as the bot link uses it. Sockets are small integers;
// errors are reported as SOCKET_ERROR with the code in lastError().
#pragma once

#include <cstdint>
#include <string>

namespace robotenv {

using Socket = int;
constexpr Socket INVALID_SOCKET = -1;
constexpr int SOCKET_ERROR = -1;

// Readiness notifications asked for with asyncSelect.
constexpr int FD_READ = 1;
constexpr int FD_ACCEPT = 8;
constexpr int FD_CLOSE = 32;

// An IPv4 address and port; the address in network order, so its first byte in
// memory is the first octet.
struct SockAddrIn {
    uint16_t port = 0;
    uint32_t addr = 0;
};

// The four octets of an address in network order, first octet first.
inline int Octet(uint32_t netOrderAddr, int i) {
    return reinterpret_cast<const unsigned char*>(&netOrderAddr)[i];
}

// Dotted decimal notation to an address in network order; 255.255.255.255
// (the "no address" value) when the text is no such address.
uint32_t ParseDottedQuad(const std::string& text);

class Net {
  public:
    virtual ~Net() = default;

    // The bot connection. send() hands the bytes to the connection in full or
    // fails: a slow reader's bytes are kept in order and sent when it reads.
    virtual int send(Socket s, const char* data, int len) = 0;
    virtual int recv(Socket s, char* buf, int len) = 0;
    virtual int close(Socket s) = 0;
    // The code of the last failed operation, in the platform's own numbering.
    virtual int lastError() const = 0;

    // The listener.
    virtual Socket socketTcp() = 0;
    virtual int getHostName(std::string& name) = 0;
    // Resolves a host name to its first IPv4 address; false when it cannot.
    virtual bool resolve(const std::string& name, uint32_t& netOrderAddr) = 0;
    virtual int bind(Socket s, const SockAddrIn& addr) = 0;
    virtual int listen(Socket s, int backlog) = 0;
    virtual Socket accept(Socket s, SockAddrIn& peer) = 0;
    // Replaces the socket's notifications with `events` (FD_* bits); 0 turns
    // them off. Returns false when the platform refuses.
    virtual bool asyncSelect(Socket s, int events) = 0;
    // Zero-timeout readability poll: true for the sockets of `in` that are
    // readable, in `readable`. Returns the count, or SOCKET_ERROR.
    virtual int pollReadable(const Socket* in, int n, bool* readable) = 0;
};

} // namespace robotenv
