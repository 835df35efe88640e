// The wire to the bot with the faults of a network: the texts the session
// sends are cut into pieces, gathered into one send, or delayed, and the bot's
// bytes are left unread for a while. The faults apply to the bot's
// connection, the one whose readiness is watched (a newcomer turned away at
// once never is), from its start or from the "/net" line that sets them, and
// end with it. With no fault in effect every call passes straight on.
#pragma once

#include "core/random.h"
#include "platform/alarm.h"
#include "platform/clock.h"
#include "platform/net.h"
#include "protocol/net_fault.h"

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

namespace robotenv {

class FaultyNet : public Net {
  public:
    // Told what reaches the socket, for a transcript of the wire.
    class Watcher {
      public:
        virtual ~Watcher() = default;
        // The next `bytes` of what was sent to the bot have gone to the socket.
        virtual void handedOn(std::size_t bytes) = 0;
        // What was sent to the bot and has not gone to the socket yet is lost.
        virtual void dropped() = 0;
        // A fault begins or ends: "split 1 3 begins", "stall 500 ends".
        virtual void marked(std::string_view what) = 0;
    };

    // The most bytes held back for the bot: a wire slower than the texts
    // refuses more, as a socket that holds too much does.
    static constexpr std::size_t kHeldLimit = 4 * 1024 * 1024;
    // The pause between pieces: each goes in a turn of the event loop of its own.
    static constexpr std::int64_t kPieceGapMs = 1;

    // `net`, `alarm` and `clock` must outlive this; the alarm is to call ring().
    FaultyNet(Net& net, Alarm& alarm, const Clock& clock, std::uint64_t seed);

    void setWatcher(Watcher* watcher) { watcher_ = watcher; }
    // The faults every connection begins with.
    void setRunFaults(const WireFaults& faults);
    const WireFaults& runFaults() const { return run_; }
    // A "/net" line but a reset, which the session carries out as a close:
    // it changes the faults of the bot's connection, or, while none is
    // there, those the next one begins with.
    void take(const NetFault& fault);
    // True once, when faults that make random choices first come into
    // effect: the seed is then to be told, so that the run can be repeated.
    bool seedToTell();
    std::uint64_t seed() const { return seed_; }
    // The alarm has rung.
    void ring();
    // What is held back goes out at once: the server is ending.
    void handOnAll();

    // A text sent to the bot while a fault holds it back is taken whole, or
    // refused beyond kHeldLimit, and goes out as the faults say.
    int send(Socket s, const char* data, int len) override;
    int recv(Socket s, char* buf, int len) override { return passed(net_.recv(s, buf, len)); }
    // What is held back for the bot goes out at once, then the socket closes.
    int close(Socket s) override;
    // What is held back for the bot is lost, as a reset loses it.
    int reset(Socket s) override;
    int lastError() const override { return error_; }
    Socket socketTcp() override { return passed(net_.socketTcp()); }
    int getHostName(std::string& name) override { return passed(net_.getHostName(name)); }
    bool resolve(const std::string& name, uint32_t& netOrderAddr) override;
    int bind(Socket s, const SockAddrIn& addr) override { return passed(net_.bind(s, addr)); }
    int listen(Socket s, int backlog) override;
    int boundAddress(Socket s, SockAddrIn& addr) override {
        return passed(net_.boundAddress(s, addr));
    }
    Socket accept(Socket s, SockAddrIn& peer) override { return passed(net_.accept(s, peer)); }
    // While a stall lasts, the bot's socket is not watched: its bytes wait.
    void watch(Socket s, SocketHandlers handlers) override;

  private:
    struct Text {
        std::string bytes;
        // How much of it has gone to the socket.
        std::size_t sent = 0;
        // When its lag is over.
        std::int64_t dueMs = 0;
    };

    struct Link {
        explicit Link(Socket s) : socket(s) {}
        Socket socket;
        SocketHandlers handlers;
        WireFaults faults;
        std::deque<Text> held;
        std::size_t heldBytes = 0;
        std::int64_t lastDueMs = 0;
        // A split's next piece, and the rest of a join's last text, go no
        // earlier than this.
        std::int64_t nextSendMs = 0;
        bool restOfCut = false;
        // While set, the bot is not read.
        std::optional<std::int64_t> stallUntil;
        int stallMs = 0;
    };

    int passed(int result);
    void beginLink(Socket s);
    void endLink();
    void startStall(Link& link, int ms, std::int64_t now);
    void endStall(Link& link);
    void markChange(const std::optional<NetFault>& before, const std::optional<NetFault>& after);
    void mark(const std::string& what);
    // When the first text held can go next; none held, none.
    std::optional<std::int64_t> nextSendAt(const Link& link) const;
    void pump(std::int64_t now);
    void sendNext(Link& link, std::int64_t now);
    void sendGathered(Link& link, std::int64_t now);
    void handOnEverything(Link& link);
    // Hands the first `n` bytes of `data` to the socket as the next bytes
    // held; false when it refused them, and all that was held is lost.
    bool handOn(Link& link, const char* data, std::size_t n);
    void setAlarm();

    Net& net_;
    Alarm& alarm_;
    const Clock& clock_;
    Random random_;
    std::uint64_t seed_;
    Watcher* watcher_ = nullptr;
    Socket listener_ = INVALID_SOCKET;
    WireFaults run_;
    WireFaults next_;
    std::optional<Link> bot_;
    bool randomUsed_ = false;
    bool seedTold_ = false;
    // The bytes of a gathered send, kept from one to the next.
    std::string batch_;
    int error_ = 0;
};

} // namespace robotenv
