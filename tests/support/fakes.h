// The platform as the tests see it: a view of the chat in memory, a scripted
// socket layer, a timer and message boxes that record what they were asked to do.
#pragma once

#include "commands/install.h"
#include "commands/operator/operator_console.h"
#include "commands/script/script_scope.h"
#include "platform/alarm.h"
#include "platform/clock.h"
#include "session/bot_session.h"
#include "session/chat.h"
#include "session/link.h"
#include "session/services.h"
#include "session/status_line.h"
#include "session/verdict.h"

#include <algorithm>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace robotenv::test {

struct FakeDialogs : Dialogs {
    struct Box {
        std::string text;
        BoxIcon icon;
    };
    std::vector<Box> boxes;
    bool answer = false;

    void inform(std::string_view text, BoxIcon icon) override {
        boxes.push_back({std::string(text), icon});
    }
    bool askYesNo(std::string_view text, BoxIcon icon) override {
        boxes.push_back({std::string(text), icon});
        return answer;
    }
};

struct FakeTimer : Timer {
    bool running = false;
    int period = 0;
    bool refuse = false;
    int starts = 0;
    int stops = 0;

    bool start(int periodMs) override {
        if (refuse)
            return false;
        running = true;
        period = periodMs;
        ++starts;
        return true;
    }
    void stop() override {
        running = false;
        ++stops;
    }
};

// One socket layer with a listener and any number of peers. Each peer has a
// queue of chunks it "sends"; each recv takes at most one chunk (or its part
// that fits). Everything sent to a peer is collected in `sent`. The test
// plays the event loop: it reports a socket's readiness to its handlers.
struct FakeNet : Net {
    static constexpr Socket kListener = 3;

    struct Peer {
        std::vector<std::string> chunks; // unlike a deque, costs no allocation until used
        std::string sent;
        bool closedByPeer = false;
        bool closedByUs = false;
        bool resetByUs = false;
        int failRecv = 0; // the error code a receive fails with
        SockAddrIn addr;
    };
    std::map<Socket, Peer> peers;
    std::deque<Socket> pending; // connections waiting to be accepted
    std::map<Socket, SocketHandlers> watched;
    int error = 0;
    int failSendWith = 0;
    std::string hostName = "testhost";
    uint32_t hostAddress = 0x0a00000a; // 10.0.0.10 in network order
    int nextSocket = 10;
    bool bindFails = false;
    SockAddrIn bound{.port = 50123, .addr = 0x0100007f};

    Socket connect(uint32_t netOrderAddr = 0x0100007f) {
        Socket s = nextSocket++;
        peers[s].addr.addr = netOrderAddr;
        pending.push_back(s);
        return s;
    }
    void push(Socket s, std::string chunk) { peers[s].chunks.push_back(std::move(chunk)); }
    // A connection waits at the listener, or bytes (or an error) at a peer.
    void reportReadable(Socket s) { report(s, &SocketHandlers::readable); }
    // The peer has closed.
    void reportClosed(Socket s) { report(s, &SocketHandlers::closed); }
    bool watching(Socket s) const {
        auto it = watched.find(s);
        return it != watched.end() && it->second.readable;
    }

    int send(Socket s, const char* data, int len) override {
        auto it = peers.find(s);
        if (failSendWith != 0 || it == peers.end() || it->second.closedByUs) {
            error = failSendWith != 0 ? failSendWith : 9;
            return SOCKET_ERROR;
        }
        it->second.sent.append(data, static_cast<std::size_t>(len));
        return len;
    }
    int recv(Socket s, char* buf, int len) override {
        Peer& p = peers[s];
        if (p.failRecv != 0) {
            error = p.failRecv;
            return SOCKET_ERROR;
        }
        if (p.chunks.empty())
            return 0;
        std::string& c = p.chunks.front();
        int n = std::min<int>(len, static_cast<int>(c.size()));
        c.copy(buf, static_cast<std::size_t>(n));
        c.erase(0, static_cast<std::size_t>(n));
        if (c.empty())
            p.chunks.erase(p.chunks.begin());
        return n;
    }
    int close(Socket s) override {
        auto it = peers.find(s);
        if (it == peers.end())
            return SOCKET_ERROR;
        it->second.closedByUs = true;
        watched.erase(s);
        return 0;
    }
    int reset(Socket s) override {
        if (close(s) == SOCKET_ERROR)
            return SOCKET_ERROR;
        peers[s].resetByUs = true;
        return 0;
    }
    int lastError() const override { return error; }
    Socket socketTcp() override { return kListener; }
    int getHostName(std::string& name) override {
        name = hostName;
        return 0;
    }
    bool resolve(const std::string&, uint32_t& addr) override {
        addr = hostAddress;
        return true;
    }
    int bind(Socket, const SockAddrIn&) override { return bindFails ? SOCKET_ERROR : 0; }
    int listen(Socket, int) override { return 0; }
    int boundAddress(Socket, SockAddrIn& addr) override {
        addr = bound;
        return 0;
    }
    Socket accept(Socket, SockAddrIn& peer) override {
        if (pending.empty())
            return INVALID_SOCKET;
        Socket s = pending.front();
        pending.pop_front();
        peer = peers[s].addr;
        return s;
    }
    void watch(Socket s, SocketHandlers handlers) override { watched[s] = std::move(handlers); }

  private:
    void report(Socket s, std::function<void()> SocketHandlers::*which) {
        auto it = watched.find(s);
        if (it == watched.end())
            return;
        // The handler may close its socket, which drops it.
        const std::function<void()> handler = it->second.*which;
        if (handler)
            handler();
    }
};

struct RecordingScripts : ScriptStarter {
    std::vector<std::pair<std::string, int>> started;
    bool fail = false;
    int endedAll = 0;
    bool start(const std::string& name, int delay) override {
        if (fail)
            return false;
        started.emplace_back(name, delay);
        return true;
    }
    void endAll() override { ++endedAll; }
    int running() const override { return 0; }
    int stopped = 0;
    void stopRunning() override { ++stopped; }
};

// The time as the test sets it.
struct FakeClock : Clock {
    std::int64_t ms = 1000;
    std::int64_t nowMs() const override { return ms; }
    std::string dateText() const override { return "2026-12-16 17:20:05 UTC"; }
    std::int64_t timeOfDayMs() const override { return ms; }
};

// An event loop that only notes the statuses it was asked to exit with.
struct RecordingLoop : EventLoop {
    std::vector<int> exits;
    void exit(int exitCode) override { exits.push_back(exitCode); }
};

// An alarm that rings when the test moves the clock past it.
struct FakeAlarm : Alarm {
    std::optional<std::int64_t> ringsAt;
    FakeClock& clock;
    explicit FakeAlarm(FakeClock& c) : clock(c) {}
    void set(std::chrono::milliseconds delay) override { ringsAt = clock.ms + delay.count(); }
    void cancel() override { ringsAt.reset(); }

    // Plays the event loop: while the alarm is set to ring by `untilMs`, or
    // at all when there is none, the clock moves to the ring and `ring` runs.
    template <class Ring> void ringUntil(std::optional<std::int64_t> untilMs, Ring ring) {
        while (ringsAt && (!untilMs || *ringsAt <= *untilMs)) {
            clock.ms = std::max(clock.ms, *ringsAt);
            ringsAt.reset();
            ring();
        }
    }
};

// What a window would show of the chat: the event log's last lines, the user
// list, and whether the console is open.
struct ChatView : ChatObserver {
    std::deque<std::string> log;
    std::vector<std::string> users;
    bool consoleOpen = false;

    void logged(std::string_view line) override {
        log.emplace_back(line);
        if (log.size() > static_cast<std::size_t>(kEventLogLines))
            log.pop_front();
    }
    void userListed(std::string_view line) override { users.emplace_back(line); }
    void userUnlisted(int index) override { users.erase(users.begin() + index); }
    void userListCleared() override { users.clear(); }
    void consoleOpened() override { consoleOpen = true; }
    void consoleClosed() override { consoleOpen = false; }
};

// A server's parts wired to the fakes.
struct World {
    ChatView view;
    FakeDialogs dialogs;
    FakeTimer timer;
    FakeNet net;
    RecordingScripts scripts;
    Chat chat;
    StatusLine status;
    Link link;
    Verdict verdict;
    Services services;
    BotSession session{link, chat, verdict, services};
    OperatorConsole console{chat, link, status, services};
    ScriptScope scope{chat, link, session, verdict, services};

    World() {
        chat.watch(view);
        link.net = &net;
        link.dialogs = &dialogs;
        link.antiIdleTimer = &timer;
        services.dialogs = &dialogs;
        services.scripts = &scripts;
        InstallCommands(services);
    }

    std::deque<std::string>& log() { return view.log; }
    // The event log's and the user list's lines as vectors, to compare with
    // the lines a test expects.
    std::vector<std::string> logLines() const { return {view.log.begin(), view.log.end()}; }
    std::vector<std::string> userLines() const { return view.users; }
};

} // namespace robotenv::test

namespace robotenv::test {

// A bot on the far side of the fake socket layer.
struct FakeBot {
    World& world;
    Socket socket = INVALID_SOCKET;

    // Opens the listener when needed and connects the bot; the server accepts it.
    explicit FakeBot(World& w, uint32_t netOrderAddr = 0x0100007f);

    // One chunk, as one receive sees it.
    void send(std::string chunk);
    // The bot's socket reported readable with nothing new queued.
    void poke();
    // Everything the server has sent so far, and forgets it.
    std::string take();
    // Selector byte (echo off), name and password; what was sent is forgotten.
    void logIn(const std::string& name = "Tester");
    // Closes the bot's end; the server sees the close.
    void hangUp();
};

} // namespace robotenv::test
