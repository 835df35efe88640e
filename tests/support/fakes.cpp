#include "support/fakes.h"

#include "session/connection.h"

namespace robotenv::test {

FakeBot::FakeBot(World& w, uint32_t netOrderAddr) : world(w) {
    if (world.ctx.sRemote == INVALID_SOCKET) {
        OpenPort(world.ctx);
        world.ctx.fds_perm.add(world.ctx.sRemote);
    }
    socket = world.net.connect(netOrderAddr);
    OnSocketReady(world.ctx, world.ctx.sRemote, FD_ACCEPT);
}

void FakeBot::send(std::string chunk) {
    world.net.push(socket, std::move(chunk));
    OnSocketReady(world.ctx, socket, FD_READ);
}

void FakeBot::poke() {
    OnSocketReady(world.ctx, socket, FD_READ);
}

std::string FakeBot::take() {
    std::string s;
    s.swap(world.net.peers[socket].sent);
    return s;
}

void FakeBot::logIn(const std::string& name) {
    send("\x03\x04");
    send(name + "\r\n");
    send("secret\r\n");
    take();
}

} // namespace robotenv::test
