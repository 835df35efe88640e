// The sockets interface with a transcript: what a connection receives and
// what is sent on it is written down, the listener's work passes unrecorded.
#pragma once

#include "platform/net.h"
#include "protocol/transcript.h"

#include <map>
#include <string>
#include <utility>

namespace robotenv {

class TranscriptNet : public Net {
  public:
    // Both must outlive this.
    TranscriptNet(Net& net, Transcript& transcript) : net_(net), transcript_(transcript) {}

    // Only bytes the connection took or gave are recorded, never a failure.
    int send(Socket s, const char* data, int len) override;
    int recv(Socket s, char* buf, int len) override;

    int close(Socket s) override;
    int lastError() const override { return net_.lastError(); }
    Socket socketTcp() override { return net_.socketTcp(); }
    int getHostName(std::string& name) override { return net_.getHostName(name); }
    bool resolve(const std::string& name, uint32_t& netOrderAddr) override {
        return net_.resolve(name, netOrderAddr);
    }
    int bind(Socket s, const SockAddrIn& addr) override { return net_.bind(s, addr); }
    int listen(Socket s, int backlog) override { return net_.listen(s, backlog); }
    Socket accept(Socket s, SockAddrIn& peer) override;
    void watch(Socket s, SocketHandlers handlers) override { net_.watch(s, std::move(handlers)); }

    // Follows one connection's login dialogue as the server reads it, so that
    // the password never reaches the transcript: its bytes are written as "*",
    // in what the bot sent and in the echo of it.
    struct LoginMirror {
        enum class Stage { Selector, Name, Password, Done };
        Stage stage = Stage::Selector;
        bool echo = true;
        // The echo the server is about to send for the last chunk, as sent and
        // as it is to be written down.
        std::string echoSent;
        std::string echoShown;

        // The chunk as it is to be written down.
        std::string take(std::string_view chunk);
    };

  private:
    Net& net_;
    Transcript& transcript_;
    std::map<Socket, LoginMirror> logins_;
};

} // namespace robotenv
