#include "platform/files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace robotenv {

bool WriteWholeFile(const std::string& path, std::string_view text, std::string& error) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        error = std::strerror(errno);
        return false;
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    const int writeError = errno;
    if (std::fclose(file) != 0 || !written) {
        error = std::strerror(written ? errno : writeError);
        return false;
    }
    return true;
}

FileRead ReadWholeFile(const std::string& path, std::size_t limit, std::string& text,
                       std::string& error) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        error = std::strerror(errno);
        return FileRead::Unopened;
    }
    // Read in pieces rather than into room for the largest file: most scripts
    // are small, and many may be read at once. One byte more than the limit
    // tells a file that is too large, whatever its size claims (a pipe or a
    // file still growing has none worth trusting).
    text.clear();
    char piece[16 * 1024];
    std::size_t got = 0;
    errno = 0;
    while (text.size() <= limit && (got = std::fread(piece, 1, sizeof piece, file)) > 0)
        text.append(piece, got);
    const int readError = std::ferror(file) != 0 ? errno : 0;
    std::fclose(file);
    // A file that cannot be read (a directory, an I/O error) is no empty
    // script: running nothing would let a scenario pass without a check.
    if (readError != 0) {
        text.clear();
        error = std::strerror(readError);
        return FileRead::Unopened;
    }
    if (text.size() > limit) {
        text.clear();
        return FileRead::TooLarge;
    }
    return FileRead::Done;
}

namespace {

class PosixLineFile : public LineFile {
  public:
    explicit PosixLineFile(int fd) : fd_(fd) {}
    ~PosixLineFile() override { ::close(fd_); }
    PosixLineFile(const PosixLineFile&) = delete;
    PosixLineFile& operator=(const PosixLineFile&) = delete;

    bool writeLine(std::string_view line, std::string_view closing) override {
        std::string whole(line);
        whole += '\n';
        const std::size_t kept = whole.size();
        whole.append(closing);
        whole += '\n';
        // One write, without a buffer of our own in between, over the last
        // closing line.
        std::size_t done = 0;
        while (done < whole.size()) {
            const ssize_t n = ::pwrite(fd_, whole.data() + done, whole.size() - done,
                                       static_cast<off_t>(end_ + done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            done += static_cast<std::size_t>(n);
        }
        end_ += kept;
        // A shorter closing line than the last leaves none of it behind.
        return ::ftruncate(fd_, static_cast<off_t>(end_ + closing.size() + 1)) == 0;
    }

  private:
    int fd_;
    // Where the closing line begins.
    std::size_t end_ = 0;
};

} // namespace

std::unique_ptr<LineFile> CreateLineFile(const std::string& path, std::string& error) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        error = std::strerror(errno);
        return nullptr;
    }
    return std::make_unique<PosixLineFile>(fd);
}

} // namespace robotenv
