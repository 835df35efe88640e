/*
 * Stands between the server and Net for one bot connection at a time and puts wire faults on it.
 * Sends can be held and handed on later (lag), in random pieces (split), or gathered into one send
 * (join), and reading can stop for a while (stall). The listening socket passes straight through,
 * and so does any send that is neither shaped nor lagged, unless text is already held. Every
 * change of state ends with pump(), which hands on what is due, and setAlarm(), which asks for a
 * ring at the next due time or stall end; ring() repeats both.
 */
#include "protocol/faulty_net.h"

#include <algorithm>
#include <cerrno>
#include <utility>

namespace robotenv {

FaultyNet::FaultyNet(Net& net, Alarm& alarm, const Clock& clock, std::uint64_t seed)
    : net_(net), alarm_(alarm), clock_(clock), random_(seed), seed_(seed) {}

// Stores Net's error in error_ when a call fails; a success leaves error_ as it was.
int FaultyNet::passed(int result) {
    if (result == SOCKET_ERROR)
        error_ = net_.lastError();
    return result;
}

bool FaultyNet::resolve(const std::string& name, uint32_t& netOrderAddr) {
    const bool resolved = net_.resolve(name, netOrderAddr);
    if (!resolved)
        error_ = net_.lastError();
    return resolved;
}

int FaultyNet::listen(Socket s, int backlog) {
    // Remembers the listening socket so that watch() passes it through instead of taking it for
    // the bot's link.
    listener_ = s;
    return passed(net_.listen(s, backlog));
}

void FaultyNet::setRunFaults(const WireFaults& faults) {
    // Run faults apply to every later connection. next_ is reset to them as well, which drops
    // faults taken for the next connection only.
    run_ = next_ = faults;
    randomUsed_ = randomUsed_ || faults.random();
}

bool FaultyNet::seedToTell() {
    if (!randomUsed_ || seedTold_)
        return false;
    // Returns true only once, on the first call after any random fault has been used.
    seedTold_ = true;
    return true;
}

void FaultyNet::mark(const std::string& what) {
    if (watcher_ != nullptr)
        watcher_->marked(what);
}

void FaultyNet::markChange(const std::optional<NetFault>& before,
                           const std::optional<NetFault>& after) {
    if (before == after)
        return;
    if (before)
        mark(NetFaultText(*before) + " ends");
    if (after)
        mark(NetFaultText(*after) + " begins");
}

void FaultyNet::take(const NetFault& fault) {
    // With no link, the fault is kept for the next connection.
    if (!bot_) {
        next_.take(fault);
        randomUsed_ = randomUsed_ || next_.random();
        return;
    }
    Link& link = *bot_;
    const std::int64_t now = clock_.nowMs();
    const WireFaults before = link.faults;
    switch (fault.kind) {
    case NetFault::Kind::Reset:
        // Reset returns at once, with no mark, pump or alarm.
        return;
    case NetFault::Kind::Stall:
        startStall(link, fault.first, now);
        break;
    case NetFault::Kind::Clear:
        // Clear drops every fault and hands on all held text in one send, whether it is due or
        // not.
        link.faults = {};
        handOnEverything(link);
        // Reading resumes on the alarm, not inside the line that asked.
        if (link.stallUntil)
            link.stallUntil = now;
        break;
    default:
        link.faults.take(fault);
        break;
    }
    // Only shape and lag changes are marked here, because a stall marks itself in startStall and
    // endStall.
    markChange(before.shape, link.faults.shape);
    markChange(before.lag, link.faults.lag);
    randomUsed_ = randomUsed_ || link.faults.random();
    pump(now);
    setAlarm();
}

void FaultyNet::beginLink(Socket s) {
    Link& link = bot_.emplace(s);
    // The link gets the faults gathered while no link existed, and next_ goes back to the run
    // faults for the connection after this one.
    link.faults = std::exchange(next_, run_);
    // A stall is the connection's first MS, not a state of its wire.
    const std::optional<NetFault> stall = std::exchange(link.faults.stall, std::nullopt);
    markChange({}, link.faults.shape);
    markChange({}, link.faults.lag);
    if (stall)
        startStall(link, stall->first, clock_.nowMs());
}

void FaultyNet::endLink() {
    Link& link = *bot_;
    markChange(link.faults.shape, {});
    markChange(link.faults.lag, {});
    if (link.stallUntil)
        mark(NetFaultText({NetFault::Kind::Stall, link.stallMs, 0}) + " ends");
    bot_.reset();
    setAlarm();
}

void FaultyNet::startStall(Link& link, int ms, std::int64_t now) {
    if (ms == 0) {
        // Ends a stall on the alarm; with none going, there is nothing to end.
        if (link.stallUntil)
            link.stallUntil = now;
        return;
    }
    // Only a stall that starts fresh takes the handlers away; a stall during a stall just moves
    // its end. For example, a 500 ms stall taken at 1000 and another taken at 1200 end at 1700.
    if (!link.stallUntil)
        net_.watch(link.socket, {});
    link.stallUntil = now + ms;
    link.stallMs = ms;
    mark(NetFaultText({NetFault::Kind::Stall, ms, 0}) + " begins");
}

void FaultyNet::endStall(Link& link) {
    link.stallUntil.reset();
    mark(NetFaultText({NetFault::Kind::Stall, link.stallMs, 0}) + " ends");
    // The bytes that came meanwhile are offered now; their handler may end
    // the connection.
    net_.watch(link.socket, link.handlers);
}

void FaultyNet::watch(Socket s, SocketHandlers handlers) {
    if (s == listener_) {
        net_.watch(s, std::move(handlers));
        return;
    }
    // A socket other than the current link's starts a new link.
    if (!bot_ || bot_->socket != s)
        beginLink(s);
    Link& link = *bot_;
    // The handlers are kept so that endStall can give them back; while a stall lasts, Net gets
    // none.
    link.handlers = handlers;
    net_.watch(s, link.stallUntil ? SocketHandlers{} : std::move(handlers));
    setAlarm();
}

int FaultyNet::send(Socket s, const char* data, int len) {
    // Held bytes force later sends to queue behind them even after the faults are gone, so order
    // is kept.
    if (!bot_ || bot_->socket != s ||
        (!bot_->faults.shape && !bot_->faults.lag && bot_->held.empty())) {
        const int result = passed(net_.send(s, data, len));
        if (result > 0 && watcher_ != nullptr)
            watcher_->handedOn(static_cast<std::size_t>(result));
        return result;
    }
    if (len <= 0)
        return 0;
    Link& link = *bot_;
    const auto n = static_cast<std::size_t>(len);
    // Held bytes are capped at kHeldLimit. Beyond the cap the send fails with ENOBUFS and nothing
    // of it is held.
    if (link.heldBytes + n > kHeldLimit) {
        error_ = ENOBUFS;
        return SOCKET_ERROR;
    }
    const std::int64_t now = clock_.nowMs();
    std::int64_t due = now;
    // The due time is now plus the lag plus jitter within ±second. A lag of 200 with jitter 50 at
    // 1000 gives a due time from 1150 to 1250.
    if (const auto& lag = link.faults.lag; lag)
        due += lag->first + (lag->second > 0 ? random_.between(-lag->second, lag->second) : 0);
    // The order is kept: a text goes no earlier than the one before it.
    link.lastDueMs = std::max(due, link.lastDueMs);
    // For example, a text due at 1150 that follows one due at 1240 is held until 1240.
    link.held.push_back({std::string(data, n), 0, link.lastDueMs});
    link.heldBytes += n;
    pump(now);
    setAlarm();
    // The whole length counts as sent once held; a later failure reaches the watcher as dropped(),
    // not the caller.
    return len;
}

int FaultyNet::close(Socket s) {
    if (bot_ && bot_->socket == s) {
        // Held text goes out ahead of the close, ignoring due times.
        handOnEverything(*bot_);
        endLink();
    }
    return passed(net_.close(s));
}

int FaultyNet::reset(Socket s) {
    if (bot_ && bot_->socket == s) {
        // A reset discards what is held, and the watcher hears of it only when something was held.
        if (!bot_->held.empty() && watcher_ != nullptr)
            watcher_->dropped();
        mark("reset");
        endLink();
    }
    return passed(net_.reset(s));
}

void FaultyNet::ring() {
    const std::int64_t now = clock_.nowMs();
    if (bot_ && bot_->stallUntil && *bot_->stallUntil <= now)
        endStall(*bot_);
    pump(now);
    setAlarm();
}

void FaultyNet::handOnAll() {
    if (bot_)
        handOnEverything(*bot_);
}

std::optional<std::int64_t> FaultyNet::nextSendAt(const Link& link) const {
    if (link.held.empty())
        return std::nullopt;
    const std::int64_t due = link.held.front().dueMs;
    const std::optional<NetFault>& shape = link.faults.shape;
    // While a split or the rest of a cut goes out, pieces wait for nextSendMs as well as for their
    // due time.
    if (link.restOfCut || (shape && shape->kind == NetFault::Kind::Split))
        return std::max(due, link.nextSendMs);
    // A join gathers for MS from the moment its first text is due.
    if (shape && shape->kind == NetFault::Kind::Join)
        return due + shape->first;
    return due;
}

void FaultyNet::pump(std::int64_t now) {
    // A send that fails loses what is held, the link too when it is closed.
    for (std::optional<std::int64_t> at; bot_ && (at = nextSendAt(*bot_)) && *at <= now;)
        sendNext(*bot_, now);
}

void FaultyNet::sendNext(Link& link, std::int64_t now) {
    Text& front = link.held.front();
    const char* rest = front.bytes.data() + front.sent;
    const std::size_t left = front.bytes.size() - front.sent;
    const std::optional<NetFault>& shape = link.faults.shape;
    // The rest of a cut text goes whole, even under a split, and so does anything with no shape.
    if (link.restOfCut || !shape) {
        link.restOfCut = false;
        handOn(link, rest, left);
    } else if (shape->kind == NetFault::Kind::Split) {
        // A split sends a random piece within the fault's bounds, at most what is left of the
        // front text, and sends the next piece kPieceGapMs later.
        const auto piece = static_cast<std::size_t>(random_.between(shape->first, shape->second));
        if (handOn(link, rest, std::min(piece, left)))
            link.nextSendMs = now + kPieceGapMs;
    } else {
        sendGathered(link, now);
    }
}

void FaultyNet::sendGathered(Link& link, std::int64_t now) {
    batch_.clear();
    std::size_t texts = 0;
    std::size_t lastLeft = 0;
    for (const Text& text : link.held) {
        // Gathers texts in order, up to the first one not yet due.
        if (text.dueMs > now)
            break;
        lastLeft = text.bytes.size() - text.sent;
        batch_.append(text.bytes, text.sent, lastLeft);
        ++texts;
    }
    // Several lines, and a line with part of the next, arrive in one receive:
    // the last text is cut, and its rest follows in a send of its own.
    std::size_t keepBack = 0;
    // keepBack falls between 1 and lastLeft - 1. If the last text has 10 bytes left and the draw
    // is 4, then 6 are kept back for the next send.
    if (texts >= 2 && lastLeft >= 2)
        keepBack =
            lastLeft - static_cast<std::size_t>(random_.between(1, static_cast<int>(lastLeft) - 1));
    if (handOn(link, batch_.data(), batch_.size() - keepBack) && keepBack > 0) {
        link.restOfCut = true;
        link.nextSendMs = now + kPieceGapMs;
    }
}

void FaultyNet::handOnEverything(Link& link) {
    batch_.clear();
    // Sends everything held, from each text's first unsent byte, in one go.
    for (const Text& text : link.held)
        batch_.append(text.bytes, text.sent);
    link.restOfCut = false;
    if (!batch_.empty())
        handOn(link, batch_.data(), batch_.size());
}

bool FaultyNet::handOn(Link& link, const char* data, std::size_t n) {
    const Socket s = link.socket;
    if (net_.send(s, data, static_cast<int>(n)) == SOCKET_ERROR) {
        // Nobody waits to be told: the receive side meets the broken
        // connection and ends it.
        link.held.clear();
        link.heldBytes = 0;
        link.restOfCut = false;
        if (watcher_ != nullptr)
            watcher_->dropped();
        return false;
    }
    if (watcher_ != nullptr)
        watcher_->handedOn(n);
    link.heldBytes -= n;
    // The bytes handed on are taken off the front texts in order, and each fully sent text is
    // popped; one send can finish several texts and start another.
    while (n > 0) {
        Text& front = link.held.front();
        const std::size_t taken = std::min(n, front.bytes.size() - front.sent);
        front.sent += taken;
        n -= taken;
        if (front.sent == front.bytes.size())
            link.held.pop_front();
    }
    return true;
}

void FaultyNet::setAlarm() {
    std::optional<std::int64_t> at = bot_ ? nextSendAt(*bot_) : std::nullopt;
    // The alarm rings at the earlier of the next send and the stall's end.
    if (bot_ && bot_->stallUntil)
        at = std::min(at.value_or(*bot_->stallUntil), *bot_->stallUntil);
    if (!at) {
        alarm_.cancel();
        return;
    }
    RingAt(alarm_, *at, clock_.nowMs());
}

} // namespace robotenv
