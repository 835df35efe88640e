/*
 * Tells whether an X display can be reached by parsing DISPLAY and, for a local one, connecting to
 * the server's Unix socket, first by its abstract name, then as a file.
 */
#include "platform/display.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace robotenv {

namespace {

bool Connects(const std::string& path, bool abstract) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // An abstract name begins with a zero byte, which the zeroed addr already holds, so the name
    // is copied one byte in.
    std::size_t offset = abstract ? 1 : 0;
    if (path.size() + offset >= sizeof addr.sun_path)
        return false;
    std::memcpy(addr.sun_path + offset, path.data(), path.size());
    // A file path's length counts its closing zero; an abstract name's does not, since every byte
    // given is part of the name.
    auto len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + path.size() +
                                      (abstract ? 0 : 1));
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), len) == 0;
    ::close(fd);
    return ok;
}

} // namespace

bool DisplayAvailable() {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform != nullptr && *platform != '\0')
        return true;
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0')
        return false;
    // "[host]:number[.screen]"
    std::string name = display;
    std::size_t colon = name.rfind(':');
    if (colon == std::string::npos)
        return false;
    std::string host = name.substr(0, colon);
    if (!host.empty() && host != "unix")
        return true;
    std::string number = name.substr(colon + 1);
    number = number.substr(0, number.find('.'));
    // The display number must be all digits; ":0.1" gives "0" and so the path /tmp/.X11-unix/X0.
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos)
        return false;
    std::string path = "/tmp/.X11-unix/X" + number;
    return Connects(path, true) || Connects(path, false);
}

} // namespace robotenv
