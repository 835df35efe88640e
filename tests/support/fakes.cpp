/*
 * Drives a bot against the World's fake socket layer: each action queues bytes or a close on the
 * bot's socket, then reports it, so the server's handlers run within the call.
 */
#include "support/fakes.h"

namespace robotenv::test {

FakeBot::FakeBot(World& w, uint32_t netOrderAddr) : world(w) {
    if (world.link.listenSocket == INVALID_SOCKET)
        world.session.openListener();
    socket = world.net.connect(netOrderAddr);
    // connect only queues the socket as pending; reporting the listener readable lets the server
    // accept it.
    world.net.reportReadable(world.link.listenSocket);
}

void FakeBot::send(std::string chunk) {
    world.net.push(socket, std::move(chunk));
    world.net.reportReadable(socket);
}

void FakeBot::poke() {
    world.net.reportReadable(socket);
}

std::string FakeBot::take() {
    std::string s;
    // The swap leaves `sent` empty, so the next take returns only later output.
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
    world.net.reportClosed(socket);
}

} // namespace robotenv::test
