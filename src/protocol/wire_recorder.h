// Between the session's tap and the transcript: what the bot sends is written
// down as it comes; what the session sends is written down as the wire hands
// it to the socket, a line for each piece with that piece's own time, so that
// a text cut, gathered or delayed by a fault shows as the bot received it; and
// the wire's faults are marked as they begin and end.
#pragma once

#include "protocol/faulty_net.h"
#include "protocol/transcript.h"
#include "protocol/wire_tap.h"

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

namespace robotenv {

class WireRecorder : public WireTap, public FaultyNet::Watcher {
  public:
    // Both must outlive this; the wire tells it what it hands on from now.
    WireRecorder(FaultyNet& wire, Transcript& transcript);
    ~WireRecorder() override;
    WireRecorder(const WireRecorder&) = delete;
    WireRecorder& operator=(const WireRecorder&) = delete;

    void fromBot(std::string_view bytes, PasswordBytes password) override;
    // A text the connection took, as it is to be written down.
    void toBot(std::string_view bytes, PasswordBytes password) override;

    void handedOn(std::size_t bytes) override;
    void dropped() override;
    void marked(std::string_view what) override;

  private:
    // Writes down the pieces handed on whose bytes have been told.
    void writePieces();

    FaultyNet& wire_;
    Transcript& transcript_;
    // What the session told and the wire has not handed on yet, from
    // `unsentFrom_` on, shown as it is to be written (the password's bytes
    // hidden). What went before is let go of in one piece now and then, not
    // a piece at a time: a split of a long text makes many small pieces.
    std::string unsent_;
    std::size_t unsentFrom_ = 0;
    // The sizes of the pieces handed on before the session told their bytes:
    // a text that goes out at once is handed on within its send, which the
    // session tells of once it has returned.
    std::deque<std::size_t> handedAhead_;
};

} // namespace robotenv
