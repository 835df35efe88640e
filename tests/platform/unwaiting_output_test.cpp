/*
 * Tests UnwaitingOutput, which queues lines for a descriptor and writes only what that descriptor
 * accepts without blocking. The fixture hands it the write end of a pipe and plays the reader
 * through a non-blocking read end. flushAvailable writes what fits and returns true once nothing
 * is left; flushAll keeps writing until done. The cases cover order through a full pipe, a byte
 * limit past which lines are dropped and counted in a notice, last lines kept past that limit,
 * repeated lines folded into one, and a reader that has gone.
 */
#include "platform/unwaiting_output.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <string>
#include <thread>
#include <unistd.h>

namespace robotenv {
namespace {

// A pipe whose reader the test plays.
class UnwaitingOutputTest : public ::testing::Test {
  protected:
    UnwaitingOutputTest() {
        // With SIGPIPE ignored, writing to a pipe whose reader is closed fails with EPIPE instead
        // of ending the test process.
        std::signal(SIGPIPE, SIG_IGN);
        // The read end is made non-blocking next, so readAll stops when the pipe is empty instead
        // of waiting.
        EXPECT_EQ(::pipe(fds_), 0);
        ::fcntl(fds_[0], F_SETFL, O_NONBLOCK);
    }
    ~UnwaitingOutputTest() override {
        closeReader();
        ::close(fds_[1]);
    }
    int writeEnd() const { return fds_[1]; }
    void closeReader() {
        if (fds_[0] >= 0)
            ::close(fds_[0]);
        // Set to -1 so the destructor does not close the read end a second time.
        fds_[0] = -1;
    }
    // Everything the pipe holds now.
    std::string readAll() {
        std::string got;
        char buf[65536];
        ssize_t n;
        // The loop stops when read returns -1 (empty, EAGAIN) or 0 (write end closed).
        while ((n = ::read(fds_[0], buf, sizeof buf)) > 0)
            got.append(buf, static_cast<std::size_t>(n));
        return got;
    }

  private:
    int fds_[2] = {-1, -1};
};

std::string Numbered(int from, int to) {
    std::string s;
    for (int i = from; i < to; ++i)
        s += "line " + std::to_string(i) + "\n";
    return s;
}

TEST_F(UnwaitingOutputTest, NeverWaitsForTheReaderAndKeepsEveryLineInOrder) {
    // The 1 MiB limit holds all 20000 lines (208890 bytes), so nothing is dropped.
    UnwaitingOutput out(writeEnd(), 1 << 20, "standard output");
    // Far more than the pipe holds, with nobody reading.
    for (int i = 0; i < 20000; ++i)
        out.writeLine("line " + std::to_string(i));
    // The pipe fills before the queue empties, so the first flush cannot finish.
    EXPECT_FALSE(out.flushAvailable());
    std::string got;
    while (!out.flushAvailable())
        got += readAll();
    got += readAll();
    EXPECT_EQ(got, Numbered(0, 20000));
}

TEST_F(UnwaitingOutputTest, PastItsLimitDropsLinesAndSaysHowMany) {
    // With a 1000-byte limit most of the 50000 lines are dropped. If 80 whole lines came before
    // the notice, it must say 49920.
    UnwaitingOutput out(writeEnd(), 1000, "standard output");
    for (int i = 0; i < 50000; ++i)
        out.writeLine("line " + std::to_string(i));
    out.flushAvailable();
    std::string got = readAll();
    while (!out.flushAvailable())
        got += readAll();
    out.writeLine("after the gap");
    out.flushAvailable();
    got += readAll();
    const std::string notice = "robotenv: ";
    const std::size_t at = got.find(notice);
    ASSERT_NE(at, std::string::npos) << got.substr(0, 200);
    // Whole lines before the notice, from the first on; the line after it.
    const std::string before = got.substr(0, at);
    EXPECT_EQ(before, Numbered(0, static_cast<int>(std::count(before.begin(), before.end(), '\n'))));
    const std::size_t noticeEnd = got.find('\n', at) + 1;
    const long dropped = 50000 - std::count(before.begin(), before.end(), '\n');
    EXPECT_EQ(got.substr(at, noticeEnd - at),
              notice + std::to_string(dropped) +
                  " log lines dropped here: standard output was not read fast enough\n");
    EXPECT_EQ(got.substr(noticeEnd), "after the gap\n");
}

// The last lines of a run (a verdict among them) come after the notice of
// what was dropped, however full the queue is.
TEST_F(UnwaitingOutputTest, TheLastLinesAreNeverDropped) {
    // Both last lines go past the full queue and come after the drop notice.
    UnwaitingOutput out(writeEnd(), 1000, "standard output");
    for (int i = 0; i < 50000; ++i)
        out.writeLine("line " + std::to_string(i));
    out.writeLastLine("Scenario cut short by SIGTERM");
    out.writeLastLine("Scenario finished: 1 checks, 0 passed, 1 failed, 0 script errors");
    std::string got;
    while (!out.flushAvailable())
        got += readAll();
    got += readAll();
    ASSERT_NE(got.find(" log lines dropped here"), std::string::npos);
    EXPECT_TRUE(got.ends_with(" log lines dropped here: standard output was not read fast enough\n"
                              "Scenario cut short by SIGTERM\n"
                              "Scenario finished: 1 checks, 0 passed, 1 failed, 0 script errors\n"))
        << got.substr(got.size() - std::min<std::size_t>(got.size(), 300));
}

// A run of the same line becomes one line with its count, ended by another
// line or a flush; a last line ends it too and still comes after it.
TEST_F(UnwaitingOutputTest, RepeatedLinesFoldIntoOneWithTheirCount) {
    // Three "box a" fold into "box a (3 times)", and a single "box b" keeps no count. writeLine
    // "hint" ends the run of two "box a". The flush ends the "box b" run, so the next "box b"
    // starts a new line. writeLastLine ends the "box c" run and still comes after it.
    UnwaitingOutput out(writeEnd(), 1 << 20, "standard error");
    for (const char* line : {"box a", "box a", "box a", "box b", "box a", "box a"})
        out.writeFoldedLine(line);
    out.writeLine("hint");
    out.writeFoldedLine("box b");
    out.flushAvailable();
    out.writeFoldedLine("box b");
    out.writeFoldedLine("box c");
    out.writeFoldedLine("box c");
    out.writeLastLine("verdict");
    out.flushAvailable();
    EXPECT_EQ(readAll(), "box a (3 times)\nbox b\nbox a (2 times)\nhint\nbox b\nbox b\n"
                         "box c (2 times)\nverdict\n");
}

TEST_F(UnwaitingOutputTest, FlushAllWaitsForASlowReader) {
    UnwaitingOutput out(writeEnd(), 1 << 20, "standard output");
    for (int i = 0; i < 20000; ++i)
        out.writeLine("line " + std::to_string(i));
    std::string got;
    // The reader takes what is there every millisecond until all of it has come. flushAll must
    // keep writing through that pace and return only after the last byte.
    std::thread reader([&] {
        while (got.size() < Numbered(0, 20000).size()) {
            got += readAll();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    out.flushAll();
    reader.join();
    EXPECT_EQ(got, Numbered(0, 20000));
}

TEST_F(UnwaitingOutputTest, AReaderThatIsGoneEndsTheWriting) {
    UnwaitingOutput out(writeEnd(), 1 << 20, "standard output");
    // The reader is closed before anything is written, so every write meets EPIPE. flushAll must
    // still return, and flushAvailable then reports nothing left to write.
    closeReader();
    for (int i = 0; i < 20000; ++i)
        out.writeLine("line " + std::to_string(i));
    out.flushAll();
    EXPECT_TRUE(out.flushAvailable());
}

} // namespace
} // namespace robotenv
