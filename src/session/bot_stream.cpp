#include "session/bot_stream.h"

#include "protocol/receive_buffer.h"

namespace robotenv {

namespace {

// The most lines held for the places. Lines that every place has passed go at
// once, but a script that never awaits (or sleeps long) would keep them all;
// beyond this many the oldest go all the same, and a check then looks only at
// those still held. A line has at most 511 bytes, so this is about 2 MB at
// worst, and far more than any scenario waits through.
constexpr std::size_t kMaxHeldLines = 4096;

} // namespace

std::uint64_t BotStream::addPlace() {
    Place& place = places_.emplace_back();
    place.id = ++lastPlace_;
    place.cursor = end();
    place.loginsTaken = logins_ - (loggedIn_ ? 1 : 0);
    place.closesTaken = closes_;
    return place.id;
}

void BotStream::removePlace(std::uint64_t place) {
    std::erase_if(places_, [place](const Place& p) { return p.id == place; });
    dropPassedLines();
}

BotStream::Place* BotStream::placeOf(std::uint64_t id) {
    for (Place& place : places_)
        if (place.id == id)
            return &place;
    return nullptr;
}

const BotStream::Place* BotStream::placeOf(std::uint64_t id) const {
    for (const Place& place : places_)
        if (place.id == id)
            return &place;
    return nullptr;
}

void BotStream::loggedIn() {
    ++logins_;
    loggedIn_ = true;
    loginLine_ = end();
    // No check looks at an ended connection's lines any more.
    for (Place& place : places_)
        place.cursor = std::max(place.cursor, loginLine_);
    dropPassedLines();
}

void BotStream::connectionEnded() {
    ++closes_;
    loggedIn_ = false;
}

std::uint64_t BotStream::append(std::string_view text, std::int64_t atMs) {
    StreamLine& last = last_[heard_++ % kLastLines];
    last.text.reserve(ReceiveBuffer::kLongestLine);
    last.text.assign(text);
    last.connection = logins_;
    last.atMs = atMs;
    unended_.clear();
    const std::uint64_t number = end();
    // With no place, nobody can look at it: a place added later stands after
    // it. A bot that talks while no script runs costs no copy.
    if (places_.empty()) {
        firstHeld_ = number + 1;
        return number;
    }
    held_.push_back(last);
    dropPassedLines();
    return number;
}

void BotStream::moveAfter(std::uint64_t place, std::uint64_t number) {
    if (Place* at = placeOf(place)) {
        at->cursor = std::max(at->cursor, number + 1);
        dropPassedLines();
    }
}

bool BotStream::takeLogin(std::uint64_t place) {
    Place* at = placeOf(place);
    if (at == nullptr || !loggedIn_ || logins_ <= at->loginsTaken)
        return false;
    at->loginsTaken = logins_;
    at->cursor = std::max(at->cursor, loginLine_);
    return true;
}

bool BotStream::takeClose(std::uint64_t place) {
    Place* at = placeOf(place);
    if (at == nullptr || closes_ <= at->closesTaken)
        return false;
    at->closesTaken = closes_;
    return true;
}

std::vector<std::string> BotStream::lastLines(std::uint64_t connection) const {
    std::vector<std::string> lines;
    for (std::size_t k = heard_ - std::min(heard_, kLastLines); k < heard_; ++k)
        if (last_[k % kLastLines].connection == connection)
            lines.push_back(last_[k % kLastLines].text);
    return lines;
}

void BotStream::dropPassedLines() {
    std::uint64_t keepFrom = end();
    for (const Place& place : places_)
        keepFrom = std::min(keepFrom, place.cursor);
    while (!held_.empty() && (firstHeld_ < keepFrom || held_.size() > kMaxHeldLines)) {
        held_.pop_front();
        ++firstHeld_;
    }
}

void BotStream::holdUnended(std::string_view text) {
    unended_.assign(text);
    unendedConnection_ = logins_;
}

} // namespace robotenv
