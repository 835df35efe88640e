#include "platform/record_output.h"

#include "platform/files.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace robotenv {

namespace {

// The descriptor "-" names: the first after the standard three.
constexpr int kCallersDescriptor = 3;

} // namespace

RecordOutput::~RecordOutput() {
    flush();
    ::close(fd_);
}

void RecordOutput::writeLine(std::string_view line) {
    gathered_.append(line);
    gathered_ += '\n';
}

void RecordOutput::flush() {
    if (failure_.empty() && !gathered_.empty())
        WriteWholeLines(fd_, gathered_, failure_);
    gathered_.clear();
}

std::unique_ptr<RecordOutput> OpenRecordOutput(const std::string& path, std::string& error) {
    int fd = -1;
    if (path == "-") {
        fd = ::fcntl(kCallersDescriptor, F_DUPFD_CLOEXEC, kCallersDescriptor + 1);
        if (fd < 0) {
            error = "descriptor 3 is not open";
            return nullptr;
        }
        // The caller's descriptor is the copy's now.
        ::close(kCallersDescriptor);
        // Its writes wait for the reader: the records are never dropped.
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    } else {
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) {
            error = std::strerror(errno);
            return nullptr;
        }
    }
    return std::make_unique<RecordOutput>(fd);
}

} // namespace robotenv
