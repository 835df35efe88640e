/*
 * Drives PosixNet over real loopback TCP, with the test itself standing in for the event loop. The
 * fixture opens a listener through PosixNet and connects a plain blocking client to it. It accepts
 * the server side and records every readable or closed handler call, in order, in `reports`.
 * RecordingWatcher mirrors which sockets PosixNet asks to be polled for reading or writing, and
 * the tests call onReadable and onWritable themselves once poll shows a socket ready, so every
 * callback order is fixed. The cases cover close versus reset, queued sends that outgrow the
 * kernel buffer, the bounded queue, deferred sends, bytes read ahead, and back-pressure.
 */
#include "platform/posix_net.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <map>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace robotenv {
namespace {

constexpr uint32_t kLoopback = 0x0100007f; // 127.0.0.1 in network order

// Stands in for the poller: it keeps only the latest read and write interest PosixNet set for each
// socket and erases it on forget. reading and writing check count first, so a socket never
// watched, or already forgotten, gives false instead of making at() throw.
struct RecordingWatcher : SocketWatcher {
    std::map<Socket, std::pair<bool, bool>> watched; // readable, writable
    void watch(Socket s, bool readable, bool writable) override {
        watched[s] = {readable, writable};
    }
    void forget(Socket s) override { watched.erase(s); }
    bool reading(Socket s) const { return watched.count(s) != 0 && watched.at(s).first; }
    bool writing(Socket s) const { return watched.count(s) != 0 && watched.at(s).second; }
};

// The two kinds of handler call the fixture writes into `reports`.
enum class Report { Readable, Closed };

// True only when poll reports the one descriptor ready within the timeout. A timeout (0) or an
// error (-1) gives false. POLLIN is also raised by a peer's FIN or RST, which the close and reset
// cases rely on.
bool WaitReadable(int fd, int timeoutMs = 2000) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, timeoutMs) == 1;
}

// A listener of PosixNet on a loopback port, one client connected to it with a
// plain blocking socket, and the server side of that connection.
class PosixNetTest : public ::testing::Test {
  protected:
    // `limit` is handed to PosixNet as its send-queue bound; the derived fixtures pass 64 KiB to
    // reach overflow and back-pressure. The watcher is set before any socket is watched, so its
    // map sees every watch and forget call.
    explicit PosixNetTest(std::size_t limit = PosixNet::kSendQueueLimit) : net(limit) {
        net.setWatcher(&watcher);
    }

    // Handlers that write each report for `s` down.
    SocketHandlers recording(Socket s) {
        // Each lambda captures the socket by value, so a report names the socket it came from even
        // after other handlers replace these.
        return {.readable = [this, s] { reports.emplace_back(s, Report::Readable); },
                .closed = [this, s] { reports.emplace_back(s, Report::Closed); }};
    }

    void SetUp() override {
        // The listener is made and bound through PosixNet, so accept and the listener's handlers
        // go through the code under test.
        listener = net.socketTcp();
        ASSERT_NE(listener, INVALID_SOCKET);
        SockAddrIn addr;
        addr.addr = kLoopback;
        ASSERT_EQ(net.bind(listener, addr), 0);
        ASSERT_EQ(net.listen(listener, 2), 0);
        net.watch(listener, recording(listener));
        // Reads back the address the listener actually got, so the client connects to whatever
        // port the bind ended with.
        sockaddr_in sa{};
        socklen_t len = sizeof sa;
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&sa), &len);

        // The client is a raw blocking socket, so what it sees is what a real peer would see,
        // independent of PosixNet.
        client = ::socket(AF_INET, SOCK_STREAM, 0);
        // A small window, so that a slow reader soon fills the connection.
        int small = 4096;
        ::setsockopt(client, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        ASSERT_EQ(::connect(client, reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0);
        // The connection is accepted only once poll shows the listener readable. onReadable runs
        // first, as the event loop would, so the listener's handler gets its report before accept.
        ASSERT_TRUE(WaitReadable(listener));
        net.onReadable(listener);
        // accept fills `peer` with the client's address, which the first test checks is loopback.
        server = net.accept(listener, peer);
        ASSERT_NE(server, INVALID_SOCKET);
        net.watch(server, recording(server));
        // Drops the listener's report from connecting, so each test starts with an empty record.
        reports.clear();
    }

    // A test that closed the client itself sets it to -1, so it is not closed twice.
    void TearDown() override {
        if (client >= 0)
            ::close(client);
    }

    // Plays a slow peer: it reads from the client until `expected` bytes have come, the peer
    // closes, or 2 s pass with nothing. After each read, if PosixNet still wants write readiness,
    // it calls onWritable so queued bytes move into the freed kernel buffer. Without that step a
    // queue larger than the socket buffer would never drain, and the loop would end short on the
    // timeout.
    std::string readAll(std::size_t expected) {
        std::string got;
        char buf[4096];
        while (got.size() < expected && WaitReadable(client)) {
            ssize_t n = ::recv(client, buf, sizeof buf, 0);
            if (n <= 0)
                break;
            got.append(buf, static_cast<std::size_t>(n));
            if (watcher.writing(server))
                net.onWritable(server);
        }
        return got;
    }

    // Declared before net, so it is built first and destroyed after net, and stays valid for every
    // watch and forget call net makes.
    RecordingWatcher watcher;
    PosixNet net;
    std::vector<std::pair<Socket, Report>> reports;
    Socket listener = INVALID_SOCKET;
    Socket server = INVALID_SOCKET;
    // -1 means the test has already closed the client.
    int client = -1;
    SockAddrIn peer;
};

// The accepted socket comes with Nagle's delay turned off (TCP_NODELAY set) and is watched for
// reading from the start.
TEST_F(PosixNetTest, AcceptedConnectionIsReportedAndTuned) {
    EXPECT_EQ(peer.addr, kLoopback);
    int nodelay = 0;
    socklen_t len = sizeof nodelay;
    ::getsockopt(server, IPPROTO_TCP, TCP_NODELAY, &nodelay, &len);
    EXPECT_NE(nodelay, 0);
    EXPECT_TRUE(watcher.reading(server));

    // Only a socket with a readable handler is watched for reading.
    net.watch(listener, {});
    EXPECT_FALSE(watcher.reading(listener));
    net.watch(listener, recording(listener));
    EXPECT_TRUE(watcher.reading(listener));
}

// "hello" and the FIN arrive together. The first onReadable reports Readable so the 5 bytes can be
// taken. Only the next onReadable, with nothing left to read, reports Closed.
TEST_F(PosixNetTest, DataBeforeAnOrderlyCloseIsReadFirst) {
    ASSERT_EQ(::send(client, "hello", 5, 0), 5);
    ::shutdown(client, SHUT_WR);
    ASSERT_TRUE(WaitReadable(server));

    net.onReadable(server);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], std::make_pair(server, Report::Readable));
    char buf[16];
    // recv returns 5, all that was sent, though the buffer holds 16.
    EXPECT_EQ(net.recv(server, buf, sizeof buf), 5);

    net.onReadable(server);
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[1], std::make_pair(server, Report::Closed));
}

TEST_F(PosixNetTest, WithoutACloseHandlerTheCloseIsMetByTheNextReceive) {
    // Only a readable handler is given, so the FIN is reported as Readable and the receive then
    // returns 0, the usual end of stream.
    net.watch(server, {.readable = [this] { reports.emplace_back(server, Report::Readable); }});
    ::shutdown(client, SHUT_WR);
    ASSERT_TRUE(WaitReadable(server));
    net.onReadable(server);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], std::make_pair(server, Report::Readable));
    char byte;
    EXPECT_EQ(net.recv(server, &byte, 1), 0);
}

// A reset is a failed receive, not an orderly close: the log says which.
TEST_F(PosixNetTest, ResetByThePeerFailsTheNextReceive) {
    // A linger of {on, 0 s} makes close send RST instead of FIN, so the server's next receive
    // fails with ECONNRESET instead of returning 0.
    linger hard{1, 0};
    ::setsockopt(client, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    ::close(client);
    // Keeps TearDown from closing the descriptor again.
    client = -1;
    ASSERT_TRUE(WaitReadable(server));
    net.onReadable(server);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].second, Report::Readable);
    char byte;
    EXPECT_EQ(net.recv(server, &byte, 1), SOCKET_ERROR);
    EXPECT_EQ(net.lastError(), ECONNRESET);
}

// At the end, a peer that reads too late gets whole texts only: the one
// begun goes out whole, those after it are dropped and counted.
TEST_F(PosixNetTest, SendAndCloseDropsWholeTextsAndCountsThem) {
    // A 4096-byte send buffer against 200 texts of 1000 bytes (998 x's plus CRLF, 200000 bytes in
    // all) leaves most of them queued inside PosixNet. Each send still reports its full length.
    int small = 4096;
    ::setsockopt(server, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
    const std::string text = std::string(998, 'x') + "\r\n";
    constexpr int kTexts = 200;
    for (int i = 0; i < kTexts; ++i)
        ASSERT_EQ(net.send(server, text.data(), static_cast<int>(text.size())),
                  static_cast<int>(text.size()));
    // The peer begins to read only after the first wait.
    std::string got;
    // The reader sleeps 300 ms, longer than the 200 ms that sendAndClose waits, so that wait ends
    // with texts still queued. The reader then reads on to end of stream.
    std::thread reader([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        char buf[4096];
        ssize_t n;
        while ((n = ::recv(client, buf, sizeof buf, 0)) > 0)
            got.append(buf, static_cast<std::size_t>(n));
    });
    const PosixNet::Unsent left = net.sendAndClose(server, std::chrono::milliseconds(200));
    reader.join();
    EXPECT_GT(left.lines, 0u);
    // The bytes left are an exact multiple of 1000. For example, 150 texts left means 150000
    // bytes, so no text was dropped in part.
    EXPECT_EQ(left.bytes, left.lines * text.size());
    ASSERT_EQ(got.size() % text.size(), 0u) << "a text cut short";
    // Texts received plus texts dropped make all 200, so none was lost uncounted or sent twice.
    EXPECT_EQ(got.size() / text.size() + left.lines, static_cast<std::size_t>(kTexts));
    EXPECT_EQ(watcher.watched.count(server), 0u) << "closed";
}

TEST_F(PosixNetTest, ANewcomerIsReportedAfterTheCloseThatCameBeforeIt) {
    // Seen in the same turn of the event loop, the two may be handed over in
    // either order; the bot that left must be gone when the newcomer comes.
    ::shutdown(client, SHUT_WR);
    // When onReadable is called for the listener, both events are already pending: the client's
    // FIN on the server socket and a new connection on the listener. The expected record shows the
    // server's Closed handed over before the listener's Readable.
    ASSERT_TRUE(WaitReadable(server));
    const int newcomer = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&sa), &len);
    ASSERT_EQ(::connect(newcomer, reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0);
    ASSERT_TRUE(WaitReadable(listener));

    net.onReadable(listener);
    EXPECT_EQ(reports, (std::vector<std::pair<Socket, Report>>{{server, Report::Closed},
                                                               {listener, Report::Readable}}));
    ::close(newcomer);
}

// The session closes the bot's socket from its handlers, which drops them:
// what a handler holds must last until it returns.
class HandlerClosingItsSocket : public PosixNetTest, public ::testing::WithParamInterface<bool> {};

TEST_P(HandlerClosingItsSocket, RunsToItsEnd) {
    const bool peerCloses = GetParam();
    const std::string said(100, 'x'); // too long to be held inside the handler
    std::string heard;
    // `said` is copied into the closure. net.close drops the handlers while this closure is still
    // running, and the assignment after it reads that copy. heard matches said only if PosixNet
    // keeps the running handler alive until it returns.
    auto closeAndSay = [this, said, &heard] {
        net.close(server);
        heard = said;
    };
    // The same lambda serves both roles; the parameter picks whether a FIN (closed) or a byte
    // (readable) sets it off.
    net.watch(server, {.readable = closeAndSay, .closed = closeAndSay});
    if (peerCloses)
        ::shutdown(client, SHUT_WR);
    else
        ::send(client, "x", 1, 0);
    ASSERT_TRUE(WaitReadable(server));
    net.onReadable(server);
    EXPECT_EQ(heard, said);
    EXPECT_EQ(watcher.watched.count(server), 0u);
}

// Gives the two instances readable names instead of 0 and 1.
INSTANTIATE_TEST_SUITE_P(PosixNet, HandlerClosingItsSocket, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "PeerClosed" : "BytesWait"; });

TEST_F(PosixNetTest, SlowReaderGetsEveryByteInOrder) {
    // With a 4096-byte send buffer, 2000 lines of about 45 bytes each cannot all enter the kernel.
    // The rest waits in PosixNet, which then asks for write readiness until readAll has drained
    // it, and the client must get every line in order.
    int small = 4096;
    ::setsockopt(server, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
    std::string expected;
    for (int i = 0; i < 2000; ++i) {
        std::string line = "line " + std::to_string(i) + " of many, padded to be long enough\r\n";
        expected += line;
        ASSERT_EQ(net.send(server, line.data(), static_cast<int>(line.size())),
                  static_cast<int>(line.size()));
    }
    EXPECT_TRUE(watcher.writing(server)) << "the socket should not have taken it all";
    EXPECT_EQ(readAll(expected.size()), expected);
    EXPECT_FALSE(watcher.writing(server));
}

// After close the watcher no longer holds the socket, a send fails with EBADF, and a second close
// fails. The client sees an orderly end of stream (0), not a reset.
TEST_F(PosixNetTest, ClosingForgetsTheSocket) {
    EXPECT_EQ(net.close(server), 0);
    EXPECT_EQ(watcher.watched.count(server), 0u);
    EXPECT_EQ(net.send(server, "x", 1), SOCKET_ERROR);
    EXPECT_EQ(net.lastError(), EBADF);
    EXPECT_EQ(net.close(server), SOCKET_ERROR);
    char buf[1];
    ASSERT_TRUE(WaitReadable(client));
    EXPECT_EQ(::recv(client, buf, 1, 0), 0);
}

// A 64 KiB queue bound, small enough for a test to fill.
class BoundedQueueTest : public PosixNetTest {
  protected:
    BoundedQueueTest() : PosixNetTest(64 * 1024) {}
};

// Each 1000-byte chunk is one repeated letter, cycling a to z (i = 27 gives 'b'). Sends go on
// until the queue refuses one with ENOBUFS. The client must receive exactly the accepted chunks,
// so a refused chunk that went out in part, or was mixed into another, would show.
TEST_F(BoundedQueueTest, OverflowRefusesTheWholeTextAndKeepsTheRest) {
    int small = 4096;
    ::setsockopt(server, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
    std::string accepted;
    std::string chunk(1000, 'a');
    int result = 0;
    for (int i = 0; i < 1000; ++i) {
        chunk.assign(1000, static_cast<char>('a' + i % 26));
        result = net.send(server, chunk.data(), static_cast<int>(chunk.size()));
        if (result == SOCKET_ERROR)
            break;
        accepted += chunk;
    }
    ASSERT_EQ(result, SOCKET_ERROR);
    EXPECT_EQ(net.lastError(), ENOBUFS);
    EXPECT_EQ(readAll(accepted.size()), accepted);
}

// ---- Deferred sends, read-ahead and back-pressure ---------------------------

bool ClientReadable(int fd) {
    // A zero-timeout poll: true only if bytes, or a close, are already waiting at the client.
    return WaitReadable(fd, 0);
}

TEST_F(PosixNetTest, DeferredSendsWaitForTheFlushOrTheClose) {
    // In deferred mode a send only queues. The 20 ms sleep gives any early write time to arrive,
    // so the check that nothing arrived means something. flushDeferred writes the queue out. close
    // also writes what is queued before its FIN.
    net.setDeferred(true);
    ASSERT_EQ(net.send(server, "one\r\n", 5), 5);
    ASSERT_EQ(net.send(server, "two\r\n", 5), 5);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(ClientReadable(client)) << "nothing goes out before the flush";
    net.flushDeferred();
    EXPECT_EQ(readAll(10), "one\r\ntwo\r\n");

    ASSERT_EQ(net.send(server, "last\r\n", 6), 6);
    EXPECT_EQ(net.close(server), 0);
    EXPECT_EQ(readAll(6), "last\r\n");
    char byte;
    ASSERT_TRUE(WaitReadable(client));
    EXPECT_EQ(::recv(client, &byte, 1, 0), 0) << "an orderly close after the bytes";
}

TEST_F(PosixNetTest, ALongDeferredBurstGoesOutWithoutWaitingForTheFlush) {
    // A loop kept busy never reaches its flush; the burst must not wait for
    // it until the queue is full and refuses lines.
    net.setDeferred(true);
    // Each 1000-byte text is sent until the client sees a byte, capped at 4 MiB so a burst held
    // back for good still ends the loop. The first bytes must reach the client within 256 KiB
    // sent, without any flush.
    const std::string line(998, 'x');
    const std::string text = line + "\r\n";
    std::size_t sent = 0;
    while (!ClientReadable(client) && sent < 4 * 1024 * 1024) {
        ASSERT_EQ(net.send(server, text.data(), static_cast<int>(text.size())),
                  static_cast<int>(text.size()));
        sent += text.size();
    }
    EXPECT_LE(sent, 256u * 1024) << "the burst was held back";
    net.flushDeferred();
    std::string got = readAll(sent);
    EXPECT_EQ(got.size(), sent);
    // Only x's and line ends arrive, so nothing from outside the texts is mixed in.
    EXPECT_EQ(got.find_first_not_of("x\r\n"), std::string::npos);
}

TEST_F(PosixNetTest, AFailedDeferredWriteIsTheNextSendsAnswer) {
    net.setDeferred(true);
    // The client resets before the deferred send. The send still reports 4 because it only queues,
    // and the flush is the write that meets the reset.
    linger hard{1, 0};
    ::setsockopt(client, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    ::close(client);
    client = -1;
    ASSERT_TRUE(WaitReadable(server));
    ASSERT_EQ(net.send(server, "lost", 4), 4);
    net.flushDeferred();
    // The reset the write met is the next send's answer, and each send after
    // it fails as it would have without deferring.
    for (int expected : {ECONNRESET, EPIPE, EPIPE}) {
        EXPECT_EQ(net.send(server, "x", 1), SOCKET_ERROR);
        EXPECT_EQ(net.lastError(), expected);
    }
}

// 300 short lines, 2590 bytes in all, sit in the server's kernel buffer. The handler takes at most
// 100 bytes per call, and a single onReadable keeps offering until everything is taken, so there
// are ceil(2590 / 100) = 26 offers and the bytes come in order.
TEST_F(PosixNetTest, ReadAheadBytesAreOfferedUntilTakenInOrder) {
    std::string sent;
    for (int i = 0; i < 300; ++i)
        sent += "line " + std::to_string(i) + "\n";
    ASSERT_EQ(::send(client, sent.data(), sent.size(), 0), static_cast<ssize_t>(sent.size()));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::string got;
    int offers = 0;
    net.watch(server, {.readable = [&] {
                  ++offers;
                  char buf[100];
                  int n = net.recv(server, buf, sizeof buf);
                  // A failing ASSERT here returns only from the lambda, not from the test.
                  ASSERT_GT(n, 0);
                  got.append(buf, static_cast<std::size_t>(n));
              }});
    net.onReadable(server);
    EXPECT_EQ(got, sent);
    EXPECT_EQ(offers, static_cast<int>((sent.size() + 99) / 100));
}

TEST_F(PosixNetTest, BytesReadAheadAreDroppedOnceAWriteFindsThePeerGone) {
    // Without this, each of a gone bot's lines still read ahead would be
    // handled and its answer fail, one error report per line.
    const std::string sent(3000, 'x');
    // 3000 bytes wait, enough for many offers. The first offer resets the client and sleeps 20 ms
    // so the RST reaches the server; the answer then fails. From then on nothing more is offered
    // (offers stays 1), and the next receive returns 0 or an error.
    ASSERT_EQ(::send(client, sent.data(), sent.size(), 0), static_cast<ssize_t>(sent.size()));
    ASSERT_TRUE(WaitReadable(server));
    int offers = 0;
    bool failed = false;
    // The socket is captured by value, so the handler does not read the fixture member while it
    // runs.
    net.watch(server, {.readable = [&, s = server] {
                  ++offers;
                  char buf[100];
                  ASSERT_GT(net.recv(s, buf, sizeof buf), 0);
                  if (offers == 1) {
                      linger hard{1, 0};
                      ::setsockopt(client, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
                      ::close(client);
                      client = -1;
                      std::this_thread::sleep_for(std::chrono::milliseconds(20));
                  }
                  failed = net.send(s, "answer\r\n", 8) == SOCKET_ERROR;
              }});
    net.onReadable(server);
    EXPECT_TRUE(failed);
    EXPECT_EQ(offers, 1);
    char buf[100];
    EXPECT_LE(net.recv(server, buf, sizeof buf), 0) << "the next receive meets the reset";
}

TEST_F(PosixNetTest, ClosingWithReadAheadBytesUntakenResets) {
    // The handler takes "taken\n" (6 bytes) and closes with "left over\n" still unread. The client
    // then gets ECONNRESET instead of an orderly end, since closing with unread input resets the
    // connection.
    ASSERT_EQ(::send(client, "taken\nleft over\n", 16, 0), 16);
    ASSERT_TRUE(WaitReadable(server));
    net.watch(server, {.readable = [&, s = server] {
                  char buf[6];
                  ASSERT_EQ(net.recv(s, buf, sizeof buf), 6);
                  net.close(s);
              }});
    net.onReadable(server);
    char byte;
    ASSERT_TRUE(WaitReadable(client));
    EXPECT_EQ(::recv(client, &byte, 1, 0), -1);
    EXPECT_EQ(errno, ECONNRESET);
}

TEST_F(PosixNetTest, AResetSendsWhatWasSentBeforeItAndThenFailsThePeersReceive) {
    // The deferred "last\r\n" is written before the RST, so the client reads it and only its next
    // receive fails with ECONNRESET. n holds the last recv's result when the loop ends.
    net.setDeferred(true);
    ASSERT_EQ(net.send(server, "last\r\n", 6), 6);
    EXPECT_EQ(net.reset(server), 0);
    std::string got;
    char buf[16];
    ssize_t n;
    while (WaitReadable(client) && (n = ::recv(client, buf, sizeof buf, 0)) > 0)
        got.append(buf, static_cast<std::size_t>(n));
    EXPECT_EQ(n, -1);
    EXPECT_EQ(errno, ECONNRESET);
    EXPECT_EQ(got, "last\r\n");
    // reset also releases the socket, so a second reset fails.
    EXPECT_EQ(net.reset(server), SOCKET_ERROR) << "the socket is gone";
}

TEST_F(PosixNetTest, BytesReadAheadAreOfferedToTheNextReadableHandlerAtOnce) {
    // A handler that takes nothing (a stalled bot's) leaves them read ahead;
    // the socket never tells of them again.
    ASSERT_EQ(::send(client, "waiting\n", 8, 0), 8);
    ASSERT_TRUE(WaitReadable(server));
    // A handler that takes nothing leaves the 8 bytes read ahead. The next watch with a readable
    // handler is offered them at once, without another onReadable.
    net.watch(server, {.readable = [] {}});
    net.onReadable(server);
    std::string got;
    net.watch(server, {.readable = [&, s = server] {
                  char buf[16];
                  got.append(buf, static_cast<std::size_t>(net.recv(s, buf, sizeof buf)));
              }});
    EXPECT_EQ(got, "waiting\n");
}

// The same 64 KiB bound, used here to hold answers back instead of refusing them.
class BackPressureTest : public PosixNetTest {
  protected:
    BackPressureTest() : PosixNetTest(64 * 1024) {}
};

// 200 request bytes are each answered with 1000 bytes, 200000 in all, far beyond the 64 KiB bound.
// Yet no send is refused: PosixNet stops offering requests and drops read interest while answers
// wait. readAll then drains them through onWritable, reading resumes, and all 200 get answered.
TEST_F(BackPressureTest, AFastSenderWaitsUntilItReadsItsAnswers) {
    int small = 4096;
    ::setsockopt(server, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
    // Each request byte is answered with 1000 bytes, far more than the
    // connection holds while the client reads nothing.
    const std::string requests(200, 'r');
    ASSERT_EQ(::send(client, requests.data(), requests.size(), 0), 200);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::string expected;
    int answered = 0;
    net.watch(server, {.readable = [&, s = server] {
                  char byte;
                  while (net.recv(s, &byte, 1) == 1) {
                      std::string answer(1000, static_cast<char>('a' + answered++ % 26));
                      ASSERT_EQ(net.send(s, answer.data(), static_cast<int>(answer.size())),
                                static_cast<int>(answer.size()))
                          << "no answer is refused";
                      expected += answer;
                      // Returning after every tenth answer (10, 20, ...) leaves bytes untaken,
                      // which gives PosixNet a point between offers to pause.
                      if (answered % 10 == 0)
                          return; // takes its bytes ten at a time
                  }
              }});
    net.onReadable(server);
    // One onReadable does not reach the last request while the answers are queued.
    EXPECT_LT(answered, 200) << "reading pauses while the answers wait";
    EXPECT_FALSE(watcher.reading(server));
    EXPECT_TRUE(watcher.writing(server));
    EXPECT_EQ(readAll(200 * 1000), expected);
    EXPECT_EQ(answered, 200);
    EXPECT_TRUE(watcher.reading(server));
}

} // namespace
} // namespace robotenv
