/*
 * Records sent bytes in the wire's own pieces by pairing two streams: toBot appends the session's
 * masked text to unsent_, handedOn queues piece sizes, and writePieces writes each piece once its
 * bytes are known.
 */
#include "protocol/wire_recorder.h"

namespace robotenv {

WireRecorder::WireRecorder(FaultyNet& wire, Transcript& transcript)
    : wire_(wire), transcript_(transcript) {
    wire_.setWatcher(this);
}

WireRecorder::~WireRecorder() {
    wire_.setWatcher(nullptr);
}

void WireRecorder::fromBot(std::string_view bytes, PasswordBytes password) {
    transcript_.fromBot(bytes, password);
}

void WireRecorder::toBot(std::string_view bytes, PasswordBytes password) {
    unsent_ += ShownBytes(bytes, password);
    writePieces();
}

void WireRecorder::handedOn(std::size_t bytes) {
    handedAhead_.push_back(bytes);
    writePieces();
}

void WireRecorder::writePieces() {
    // A piece waits while fewer bytes are told than it holds: with 3 bytes told and a piece of 5
    // queued, nothing is written until 2 more come.
    while (!handedAhead_.empty() && handedAhead_.front() <= unsent_.size() - unsentFrom_) {
        const std::size_t piece = handedAhead_.front();
        handedAhead_.pop_front();
        transcript_.toBot(std::string_view(unsent_).substr(unsentFrom_, piece), {});
        unsentFrom_ += piece;
    }
    // Compacting only once more than half is consumed keeps the cost of erasing in line with the
    // bytes written.
    if (unsentFrom_ > unsent_.size() / 2) {
        unsent_.erase(0, unsentFrom_);
        unsentFrom_ = 0;
    }
}

void WireRecorder::dropped() {
    // Both streams are emptied, so pieces already queued are not paired with later text.
    unsent_.clear();
    unsentFrom_ = 0;
    handedAhead_.clear();
}

void WireRecorder::marked(std::string_view what) {
    transcript_.wireMark(what);
}

} // namespace robotenv
