#include "support/fakes.h"

#include "session/connection.h"

namespace robotenv::test {

FakeBot::FakeBot(World& w, uint32_t netOrderAddr) : world(w) {
    if (world.ctx.listenSocket == INVALID_SOCKET) {
        OpenListener(world.ctx);
        world.ctx.watchedSockets.add(world.ctx.listenSocket);
    }
    socket = world.net.connect(netOrderAddr);
    OnSocketReady(world.ctx, world.ctx.listenSocket, FD_ACCEPT);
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

void FakeBot::hangUp() {
    world.net.peers[socket].closedByPeer = true;
    OnSocketReady(world.ctx, socket, FD_CLOSE);
}

} // namespace robotenv::test
