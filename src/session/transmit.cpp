#include "session/transmit.h"

#include "session/link.h"
#include "session/socket_errors.h"

#include <algorithm>
#include <cassert>
#include <string>
#include <thread>

namespace robotenv {

namespace {

// Room for every line the server builds (they are cut at 255 characters) and
// its CR LF, so that a send needs no heap.
constexpr std::size_t kWireLine = 512;

} // namespace

void Transmit(Link& link, std::string_view text) {
    assert(std::this_thread::get_id() == link.ownerThread);
    // The line and its CR LF go out in one write: two small writes would wait
    // on the peer's delayed acknowledgement, and lines sent from different
    // places can never mix inside a line.
    const std::string_view end = link.loginState == LoginState::LoggedIn ? "\r\n" : "";
    const std::size_t size = text.size() + end.size();
    if (size == 0)
        return;
    char line[kWireLine];
    std::string longer;
    char* wire = line;
    if (size > sizeof line) {
        longer.resize(size);
        wire = longer.data();
    }
    std::copy(end.begin(), end.end(), std::copy(text.begin(), text.end(), wire));
    const int sent = link.net != nullptr
                         ? link.net->send(link.botSocket, wire, static_cast<int>(size))
                         : SOCKET_ERROR;
    if (sent == SOCKET_ERROR)
        ReportSocketError(link, "send");
    else if (sent > 0 && link.wireTap != nullptr)
        link.wireTap->toBot({wire, static_cast<std::size_t>(sent)}, {});
}

} // namespace robotenv
