/*
 * Tests FaultyNet, which sits between the bot session and the fake socket layer and applies wire
 * faults read from words: split, join, lag, stall, reset and clear. The fixture routes World's
 * link through FaultyNet and drives time itself through FakeClock and FakeAlarm. Tap records each
 * piece handed to the fake socket with its time, each drop, and each fault's begin and end marks.
 * A seed fixes the random choices, so pieces repeat run to run.
 */
#include "protocol/faulty_net.h"

#include "session/bot_session.h"
#include "support/fakes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace robotenv::test {
namespace {

using Lines = std::vector<std::string>;

// Parses fault words and fails the test with the error text if they are refused.
NetFault Fault(const std::string& words) {
    NetFault fault;
    std::string error;
    EXPECT_TRUE(ReadNetFault(words, fault, error)) << words << ": " << error;
    return fault;
}

// Collects faults into a run-wide set, which setRunFaults applies to each new connection.
WireFaults Faults(const Lines& lines) {
    WireFaults faults;
    for (const std::string& line : lines)
        faults.take(Fault(line));
    return faults;
}

// What reaches the fake socket, piece by piece, and the marks of the faults.
struct Tap : FaultyNet::Watcher {
    struct Piece {
        std::int64_t atMs;
        std::size_t bytes;
    };
    // Each piece is stamped with the fake clock's time when it is handed on.
    const FakeClock& clock;
    std::vector<Piece> pieces;
    Lines marks;
    int drops = 0;
    explicit Tap(const FakeClock& c) : clock(c) {}
    void handedOn(std::size_t bytes) override { pieces.push_back({clock.ms, bytes}); }
    void dropped() override { ++drops; }
    void marked(std::string_view what) override { marks.emplace_back(what); }
};

// A bot on the fake socket layer behind a faulty wire; the test plays the
// event loop and the clock.
struct FaultyWire : ::testing::Test {
    World w;
    FakeClock clock;
    FakeAlarm alarm{clock};
    // A fixed seed (7), so split sizes and lag jitter are the same on every run.
    FaultyNet net{w.net, alarm, clock, 7};
    Tap tap{clock};
    std::optional<FakeBot> bot;

    FaultyWire() {
        net.setWatcher(&tap);
        // Both the session's sends and its fault words go through FaultyNet.
        w.link.net = &net;
        w.link.faults = &net;
    }
    // A bot connects, greeted on the plain wire, and logs in.
    void connect() {
        // emplace replaces any previous bot. Clearing the tap afterwards leaves each test only the
        // pieces and marks that come after login.
        bot.emplace(w);
        bot->logIn();
        tap.pieces.clear();
        tap.marks.clear();
    }
    void send(const std::string& text) {
        net.send(bot->socket, text.data(), static_cast<int>(text.size()));
    }
    // Everything the fake socket has taken for the bot, in order.
    std::string& received() { return w.net.peers[bot->socket].sent; }
    // The clock moves `ms` on, the alarm ringing at each of its times.
    void advance(std::int64_t ms) {
        // Rings the alarm at each time it is set for up to `until`. The clock ends at `until` even
        // when no alarm falls in between.
        const std::int64_t until = clock.ms + ms;
        alarm.ringUntil(until, [this] { net.ring(); });
        clock.ms = until;
    }
    std::vector<std::size_t> sizes() const {
        std::vector<std::size_t> n;
        for (const Tap::Piece& p : tap.pieces)
            n.push_back(p.bytes);
        return n;
    }
};

TEST(NetFaultWords, AreReadAsTheLogAndTheTranscriptShowThem) {
    struct Case {
        std::string words;
        std::string shown;
    };
    // Letter case and extra spaces do not matter, and a jitter of 0 is left out when shown.
    const Case cases[] = {
        {"split 1 3", "split 1 3"}, {"SPLIT  2 2 ", "split 2 2"}, {"join 50", "join 50"},
        {"lag 200", "lag 200"},     {"lag 200 50", "lag 200 50"}, {"lag 200 0", "lag 200"},
        {"stall 500", "stall 500"}, {"reset", "reset"},           {"Clear", "clear"},
    };
    for (const Case& c : cases) {
        NetFault fault;
        std::string error;
        ASSERT_TRUE(ReadNetFault(c.words, fault, error)) << c.words << ": " << error;
        EXPECT_EQ(NetFaultText(fault), c.shown);
    }
}

TEST(NetFaultWords, ABadFaultSaysWhatIsWrong) {
    struct Case {
        std::string words;
        std::string error;
    };
    const Case cases[] = {
        {"", "no fault named; it is one of split, join, lag, stall, reset and clear"},
        {"slice 1 3",
         "\"slice\" is none; a fault is one of split, join, lag, stall, reset and clear"},
        {"split 3 1", "MIN 3 is above MAX 1"},
        {"split 0 3", "a piece has at least 1 byte"},
        {"split 1", "split takes MIN MAX"},
        {"lag 200 50 10", "lag takes MS [JITTER]"},
        {"lag 100 150", "JITTER 150 is above MS 100"},
        {"join -5", "\"-5\" is no number from 0 to 2147483647"},
        {"stall soon", "\"soon\" is no number from 0 to 2147483647"},
        {"stall 99999999999", "\"99999999999\" is no number from 0 to 2147483647"},
        {"join +5", "\"+5\" is no number from 0 to 2147483647"},
        {"reset now", "reset takes nothing after it"},
    };
    for (const Case& c : cases) {
        NetFault fault;
        std::string error;
        EXPECT_FALSE(ReadNetFault(c.words, fault, error)) << c.words;
        EXPECT_EQ(error, c.error) << c.words;
    }
}

TEST_F(FaultyWire, WithNoFaultEverySendGoesStraightOnAndNoAlarmIsSet) {
    connect();
    send("1018 INFO \"a\"\r\n");
    send("1018 INFO \"b\"\r\n");
    // Each text is 15 bytes and goes out in one piece, with no alarm needed.
    EXPECT_EQ(received(), "1018 INFO \"a\"\r\n1018 INFO \"b\"\r\n");
    EXPECT_EQ(sizes(), (std::vector<std::size_t>{15, 15}));
    EXPECT_FALSE(alarm.ringsAt);
}

TEST_F(FaultyWire, ASplitCutsEveryTextIntoPiecesAMillisecondApart) {
    struct Case {
        std::string fault;
        std::size_t least;
        std::size_t most;
    };
    // Each case connects afresh and hangs up at its end, so pieces from one case never reach the
    // next.
    const Case cases[] = {{"split 1 3", 1, 3}, {"split 2 2", 2, 2}, {"split 5 100", 5, 100}};
    const std::string first = "1005 TALK Alice 0000 \"a line of some length\"\r\n";
    const std::string second = "1003 LEAVE Alice 0000\r\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        connect();
        net.take(Fault(c.fault));
        send(first);
        send(second);
        advance(1000);
        EXPECT_EQ(received(), first + second);
        std::size_t total = 0;
        for (std::size_t i = 0; i < tap.pieces.size(); ++i) {
            const Tap::Piece& p = tap.pieces[i];
            // No piece holds the end of one text and the start of the next.
            EXPECT_FALSE(total < first.size() && total + p.bytes > first.size());
            total += p.bytes;
            // Only a text's last piece may be shorter.
            const bool endsAText = total == first.size() || total == first.size() + second.size();
            EXPECT_LE(p.bytes, c.most);
            EXPECT_TRUE(endsAText || p.bytes >= c.least) << p.bytes;
            // Pieces are at least kPieceGapMs apart on the fake clock.
            EXPECT_TRUE(i == 0 || p.atMs - tap.pieces[i - 1].atMs >= FaultyNet::kPieceGapMs);
        }
        bot->hangUp();
    }
}

TEST_F(FaultyWire, TheSameSeedCutsTheSamePieces) {
    // Each seed gets its own world. Each of the 40 turns moves the clock to the alarm's time and
    // rings it, so the greeting is cut up with that seed's choices.
    const auto piecesWith = [](std::uint64_t seed) {
        World world;
        FakeClock clock;
        FakeAlarm alarm{clock};
        FaultyNet net{world.net, alarm, clock, seed};
        Tap tap{clock};
        net.setWatcher(&tap);
        net.setRunFaults(Faults({"split 1 9"}));
        world.link.net = &net;
        FakeBot bot{world};
        for (int i = 0; i < 40; ++i) {
            clock.ms = *alarm.ringsAt;
            alarm.ringsAt.reset();
            net.ring();
        }
        std::vector<std::size_t> sizes;
        for (const Tap::Piece& p : tap.pieces)
            sizes.push_back(p.bytes);
        return sizes;
    };
    EXPECT_EQ(piecesWith(42), piecesWith(42));
    EXPECT_NE(piecesWith(42), piecesWith(43));
}

TEST_F(FaultyWire, AJoinSendsWhatCameWithinItsTimeInOneSendAndCutsItsLastText) {
    connect();
    // "one" (17 bytes) starts the 50 ms window at time 0, and "two" (17) and "three" (19) come at
    // 20 ms. At 50 ms one send carries more than 34 bytes and fewer than 53, cutting "three". The
    // rest goes 1 ms later.
    net.take(Fault("join 50"));
    send("1018 INFO \"one\"\r\n");
    advance(20);
    send("1018 INFO \"two\"\r\n");
    send("1018 INFO \"three\"\r\n");
    advance(29);
    EXPECT_EQ(received(), "") << "the first text waits its 50 ms";
    advance(1);
    ASSERT_EQ(tap.pieces.size(), 1u);
    const std::size_t batch = tap.pieces[0].bytes;
    const std::size_t lines = 17 + 17;
    EXPECT_GT(batch, lines) << "two whole lines and a part of the third";
    EXPECT_LT(batch, lines + 19);
    advance(1);
    ASSERT_EQ(tap.pieces.size(), 2u);
    EXPECT_EQ(tap.pieces[1].bytes, lines + 19 - batch) << "the rest comes at once";
    EXPECT_EQ(received(), "1018 INFO \"one\"\r\n1018 INFO \"two\"\r\n1018 INFO \"three\"\r\n");
    // A text alone goes whole, at the end of its own time.
    send("1018 INFO \"four\"\r\n");
    advance(49);
    EXPECT_EQ(tap.pieces.size(), 2u);
    advance(1);
    EXPECT_EQ(sizes().back(), 18u);
}

TEST_F(FaultyWire, ALagDelaysEveryTextWithinItsJitterAndKeepsTheOrder) {
    connect();
    // lag 200 with jitter 150 delays each text by 50 to 350 ms. 30 texts are sent 10 ms apart, and
    // they must reach the socket in the order sent, spread by the jitter.
    net.take(Fault("lag 200 150"));
    std::string expected;
    std::vector<std::int64_t> sentAt;
    for (int i = 0; i < 30; ++i) {
        const std::string text = "1018 INFO \"" + std::to_string(i) + "\"\r\n";
        send(text);
        expected += text;
        sentAt.push_back(clock.ms);
        advance(10);
    }
    advance(1000);
    EXPECT_EQ(received(), expected);
    ASSERT_EQ(tap.pieces.size(), 30u);
    std::int64_t least = 1000;
    std::int64_t most = 0;
    for (std::size_t i = 0; i < tap.pieces.size(); ++i) {
        const std::int64_t late = tap.pieces[i].atMs - sentAt[i];
        least = std::min(least, late);
        most = std::max(most, late);
        EXPECT_TRUE(i == 0 || tap.pieces[i].atMs >= tap.pieces[i - 1].atMs) << "in order";
    }
    EXPECT_GE(least, 50);
    EXPECT_LE(most, 350);
    EXPECT_GT(most - least, 100) << "the jitter spreads them";
}

TEST_F(FaultyWire, AStallLeavesTheBotUnreadForItsTimeAndThenReadsOn) {
    connect();
    // The stall drops read interest in the bot's socket, so its request is not read. At 500 ms the
    // socket is watched again, and the poke gets the request read and answered.
    net.take(Fault("stall 500"));
    EXPECT_FALSE(w.net.watching(bot->socket));
    bot->send("/time\r\n");
    EXPECT_EQ(received(), "") << "nothing was read";
    advance(499);
    EXPECT_FALSE(w.net.watching(bot->socket));
    advance(1);
    EXPECT_TRUE(w.net.watching(bot->socket));
    bot->poke();
    EXPECT_EQ(received(), "1018 INFO \"Current system time: none\"\r\n");
    EXPECT_EQ(tap.marks, (Lines{"stall 500 begins", "stall 500 ends"}));
}

TEST_F(FaultyWire, AClearSendsWhatIsHeldBackAtOnceAndEndsAStallOnTheNextTurn) {
    connect();
    net.take(Fault("lag 300"));
    net.take(Fault("split 1 2"));
    net.take(Fault("stall 1000"));
    send("1018 INFO \"held\"\r\n");
    advance(10);
    // clear sends the lagged text at once. The stall ends only at the alarm's next ring, which
    // advance(0) gives. The marks end in the order shown.
    net.take(Fault("clear"));
    EXPECT_EQ(received(), "1018 INFO \"held\"\r\n");
    EXPECT_FALSE(w.net.watching(bot->socket));
    advance(0);
    EXPECT_TRUE(w.net.watching(bot->socket));
    send("x");
    EXPECT_EQ(received(), "1018 INFO \"held\"\r\nx") << "the plain wire again";
    EXPECT_EQ(tap.marks, (Lines{"lag 300 begins", "split 1 2 begins", "stall 1000 begins",
                                "split 1 2 ends", "lag 300 ends", "stall 1000 ends"}));
}

TEST_F(FaultyWire, ACloseSendsWhatIsHeldBackFirstAndAResetLosesIt) {
    connect();
    net.take(Fault("lag 300"));
    send("1018 INFO \"bye\"\r\n");
    // A close first sends what the lag holds back and ends the lag. A reset then drops it, counted
    // as one drop, and leaves no alarm set.
    w.session.disconnect(kScenarioDropped);
    EXPECT_EQ(w.net.peers[bot->socket].sent, "1018 INFO \"bye\"\r\n");
    EXPECT_FALSE(w.net.peers[bot->socket].resetByUs);
    EXPECT_EQ(tap.marks, (Lines{"lag 300 begins", "lag 300 ends"}));

    connect();
    net.take(Fault("lag 300"));
    send("1018 INFO \"lost\"\r\n");
    w.session.disconnect(kScenarioReset, Hangup::Reset);
    EXPECT_EQ(received(), "");
    EXPECT_TRUE(w.net.peers[bot->socket].resetByUs);
    EXPECT_EQ(tap.drops, 1);
    EXPECT_EQ(tap.marks, (Lines{"lag 300 begins", "reset", "lag 300 ends"}));
    EXPECT_FALSE(alarm.ringsAt);
}

TEST_F(FaultyWire, FaultsEndWithTheConnectionAndTheRunsComeWithEachNewOne) {
    // The run's faults begin with each connection, so split 4 4 makes "Conn" the greeting's first
    // piece. After 300 ms the stall is over and all of the greeting shown has gone.
    net.setRunFaults(Faults({"split 4 4", "stall 200"}));
    FakeBot first{w};
    EXPECT_EQ(w.net.peers[first.socket].sent, "Conn") << "the greeting's first piece";
    advance(300);
    EXPECT_EQ(w.net.peers[first.socket].sent, "Connection from [10.0.0.10]");
    net.take(Fault("lag 100"));
    first.hangUp();
    EXPECT_EQ(tap.marks, (Lines{"split 4 4 begins", "stall 200 begins", "stall 200 ends",
                                "lag 100 begins", "split 4 4 ends", "lag 100 ends"}));

    // Set while no bot is there, a fault waits for the next one.
    tap.marks.clear();
    // Taken with no bot connected, join 20 only marks when the next bot comes. That bot begins
    // with join 20 and the run's stall but no split. The bot after it gets the run's faults again.
    net.take(Fault("join 20"));
    EXPECT_TRUE(tap.marks.empty());
    FakeBot next{w};
    EXPECT_EQ(tap.marks, (Lines{"join 20 begins", "stall 200 begins"}));
    advance(300);
    next.hangUp();
    tap.marks.clear();
    FakeBot third{w};
    EXPECT_EQ(tap.marks, (Lines{"split 4 4 begins", "stall 200 begins"}));
}

TEST_F(FaultyWire, AWireSlowerThanTheTextsRefusesMoreThanItHolds) {
    connect();
    // split 1 1 holds nearly everything back, so 64 KiB sends are taken until kHeldLimit is
    // reached. The next one fails with ENOBUFS.
    net.take(Fault("split 1 1"));
    const std::string big(64 * 1024, 'x');
    int taken = 0;
    while (net.send(bot->socket, big.data(), static_cast<int>(big.size())) != SOCKET_ERROR)
        ++taken;
    EXPECT_EQ(taken, static_cast<int>(FaultyNet::kHeldLimit / big.size()));
    EXPECT_EQ(net.lastError(), ENOBUFS);
}

TEST_F(FaultyWire, ASocketThatRefusesAPieceLosesWhatIsHeld) {
    connect();
    net.take(Fault("split 2 2"));
    send("1018 INFO \"x\"\r\n");
    // Sends to the fake socket now fail with the errno value set here, so the held piece is
    // dropped, counted once, and no alarm stays set.
    w.net.failSendWith = 104;
    advance(100);
    EXPECT_EQ(tap.drops, 1);
    EXPECT_FALSE(alarm.ringsAt) << "nothing left to send";
}

TEST_F(FaultyWire, TheSeedIsToBeToldOnceWhenRandomChoicesBegin) {
    connect();
    net.take(Fault("split 3 3"));
    net.take(Fault("lag 100"));
    // split 3 3 and lag 100 have no range to choose within, so no seed is reported yet. lag 100 10
    // is the first fault with a random choice and reports it once. Later faults do not report it
    // again.
    EXPECT_FALSE(net.seedToTell()) << "no random choice yet";
    net.take(Fault("lag 100 10"));
    EXPECT_TRUE(net.seedToTell());
    net.take(Fault("join 10"));
    EXPECT_FALSE(net.seedToTell());
}

} // namespace
} // namespace robotenv::test
