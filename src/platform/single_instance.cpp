#include "platform/single_instance.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace robotenv {

namespace {

// A name in the abstract socket namespace: it needs no file and goes away
// with the process that holds it, however that process ends.
socklen_t AbstractAddress(const std::string& name, sockaddr_un& addr) {
    addr = sockaddr_un{};
    addr.sun_family = AF_UNIX;
    std::size_t n = std::min(name.size(), sizeof addr.sun_path - 1);
    std::memcpy(addr.sun_path + 1, name.data(), n);
    return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + n);
}

} // namespace

std::string InstanceName(int port) {
    return "robotenv-port-" + std::to_string(port);
}

SingleInstance::~SingleInstance() {
    if (fd_ >= 0)
        ::close(fd_);
}

bool SingleInstance::claim() {
    sockaddr_un addr;
    socklen_t len = AbstractAddress(name_, addr);
    fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd_ < 0)
        return true; // nothing to claim with: run rather than refuse
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&addr), len) == 0 && ::listen(fd_, 4) == 0)
        return true;
    bool taken = errno == EADDRINUSE;
    ::close(fd_);
    fd_ = -1;
    if (!taken)
        return true;
    int knock = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (knock >= 0) {
        ::connect(knock, reinterpret_cast<sockaddr*>(&addr), len);
        ::close(knock);
    }
    return false;
}

bool SingleInstance::takeKnocks() {
    bool knocked = false;
    for (;;) {
        int c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (c < 0)
            break;
        ::close(c);
        knocked = true;
    }
    return knocked;
}

} // namespace robotenv
