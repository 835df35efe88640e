#include "platform/unwaiting_output.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace robotenv {

namespace {
// Room beyond the limit for the line that says how many lines were dropped.
constexpr std::size_t kNoticeRoom = 256;
} // namespace

UnwaitingOutput::UnwaitingOutput(int fd, std::size_t limit, std::string_view streamName)
    : fd_(fd), limit_(limit), streamName_(streamName) {
    struct stat st {};
    regularFile_ = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    // Room for the whole queue from the start: a queue that grows is never
    // copied to a larger place, and pages it never fills are never touched.
    queued_.reserve(limit + kNoticeRoom);
}

void UnwaitingOutput::writeLine(std::string_view line) {
    settleFolded();
    if (broken_)
        return;
    if (queued_.size() - written_ + line.size() + 1 > limit_) {
        ++dropped_;
        return;
    }
    append(line);
}

void UnwaitingOutput::writeLastLine(std::string_view line) {
    settleFolded();
    if (!broken_)
        append(line);
}

void UnwaitingOutput::writeFoldedLine(std::string_view line) {
    if (foldedTimes_ > 0 && line == folded_) {
        ++foldedTimes_;
        return;
    }
    settleFolded();
    folded_ = line;
    foldedTimes_ = 1;
}

void UnwaitingOutput::settleFolded() {
    if (foldedTimes_ == 0)
        return;
    std::string line = std::exchange(folded_, {});
    if (foldedTimes_ > 1)
        line += " (" + std::to_string(foldedTimes_) + " times)";
    foldedTimes_ = 0;
    writeLine(line);
}

void UnwaitingOutput::append(std::string_view line) {
    if (queued_.size() + line.size() + 1 + kNoticeRoom > queued_.capacity()) {
        // What was written already makes room for the rest.
        queued_.erase(0, written_);
        written_ = 0;
    }
    noteDropped();
    queued_.append(line);
    queued_.push_back('\n');
}

void UnwaitingOutput::noteDropped() {
    if (dropped_ == 0)
        return;
    queued_ += "robotenv: " + std::to_string(dropped_) + " log lines dropped here: " + streamName_ +
               " was not read fast enough\n";
    dropped_ = 0;
}

bool UnwaitingOutput::flushAvailable() {
    settleFolded();
    write(false);
    return written_ == queued_.size();
}

void UnwaitingOutput::flushAll() {
    settleFolded();
    write(true);
    noteDropped();
    write(true);
}

void UnwaitingOutput::write(bool wait) {
    while (!broken_ && written_ < queued_.size()) {
        std::size_t chunk = queued_.size() - written_;
        if (!regularFile_) {
            // A pipe that polls writable takes PIPE_BUF bytes without waiting.
            pollfd p{fd_, POLLOUT, 0};
            const int ready = ::poll(&p, 1, wait ? -1 : 0);
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready <= 0)
                break;
            chunk = std::min<std::size_t>(chunk, PIPE_BUF);
        }
        const ssize_t n = ::write(fd_, queued_.data() + written_, chunk);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n <= 0) {
            // The reader is gone: there is nobody left to write for.
            broken_ = true;
            queued_.clear();
            written_ = 0;
            break;
        }
        written_ += static_cast<std::size_t>(n);
    }
    if (written_ == queued_.size()) {
        queued_.clear();
        written_ = 0;
    }
}

} // namespace robotenv
