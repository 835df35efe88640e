// Lines for a descriptor whose reader may fall behind, such as the headless
// event log on standard output read by a test or a CI job: the server never
// waits on it while it runs. Lines are queued and written only as far as the
// descriptor takes them at once; the rest goes out when it can take more.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace robotenv {

class UnwaitingOutput {
  public:
    // Beyond `limit` queued bytes, lines are dropped and counted; once the
    // reader has caught up, one line says how many went missing there, naming
    // the stream as `streamName` ("standard output").
    UnwaitingOutput(int fd, std::size_t limit, std::string_view streamName);

    void writeLine(std::string_view line);
    // A line that says what the one before it said is not queued again: a run
    // of them becomes one line with their count, `LINE (3 times)`, queued at
    // the next other line or flush. A box put up once per line a script sends
    // thus costs one line per turn, not one per line.
    void writeFoldedLine(std::string_view line);
    // A line that is never dropped, however far behind the reader is: the
    // last lines of a run, a verdict among them, a few and bounded.
    void writeLastLine(std::string_view line);
    // Writes what the descriptor takes without waiting; true when nothing is
    // left queued.
    bool flushAvailable();
    // Writes everything, waiting as long as the reader takes: used at the end,
    // so that the last lines (a verdict among them) are never lost.
    void flushAll();
    int fd() const { return fd_; }

  private:
    // Writes queued bytes; waits for the descriptor only when `wait` is set.
    void write(bool wait);
    void noteDropped();
    void append(std::string_view line);
    // Queues the run of folded lines, if any, with its count.
    void settleFolded();

    int fd_;
    std::size_t limit_;
    std::string streamName_;
    // A regular file never makes a writer wait long; it takes everything.
    bool regularFile_;
    std::string queued_;
    std::size_t written_ = 0;
    long dropped_ = 0;
    bool broken_ = false;
    std::string folded_;
    long foldedTimes_ = 0;
};

} // namespace robotenv
