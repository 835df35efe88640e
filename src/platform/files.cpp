#include "platform/files.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace robotenv {

namespace {

bool Failed(std::string& error, int code) {
    error = std::strerror(code);
    return false;
}

// Hands `bytes` to `write` (a write or a pwrite of what is left, `done`
// bytes in) until all are taken; false when the system takes no more.
template <class Write> bool WriteInPieces(std::string_view bytes, Write write) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(bytes.data() + done, bytes.size() - done, done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool WriteAll(int fd, std::string_view text) {
    return WriteInPieces(text, [fd](const char* data, std::size_t size, std::size_t) {
        return ::write(fd, data, size);
    });
}

// What a name stands for when it is to be written whole.
struct WriteTarget {
    // The file itself: a symbolic link is followed, so that it stays a link
    // and what it points to is replaced.
    std::string path;
    bool exists = false;
    // A device or a pipe, written in place: it cannot be renamed over.
    bool special = false;
    mode_t mode = 0;
};

bool FindTarget(const std::string& path, WriteTarget& target, std::string& error) {
    char* real = ::realpath(path.c_str(), nullptr);
    target.path = real != nullptr ? real : path;
    std::free(real);
    struct stat st {};
    target.exists = ::stat(target.path.c_str(), &st) == 0;
    if (!target.exists)
        return true;
    if (S_ISDIR(st.st_mode))
        return Failed(error, EISDIR);
    target.special = !S_ISREG(st.st_mode);
    target.mode = st.st_mode & 07777;
    // A file its owner made read-only is not replaced behind its back.
    return ::access(target.path.c_str(), W_OK) == 0 || Failed(error, errno);
}

// Opens a device or a pipe for writing; a pipe nobody reads is refused at
// once instead of waited on.
int OpenSpecial(const std::string& path, int flags) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | flags);
    if (fd >= 0)
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

// Creates a file no other writer shares in the folder of `path`, with the
// permissions a new file gets; -1 with errno set when the folder takes none.
int CreateTemporaryBeside(const std::string& path, std::string& temporary) {
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    // Short enough that the suffix keeps the name within the system's limit.
    const std::string base = path.substr(folder.size(), 160);
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = folder + "." + base + "." + std::to_string(::getpid()) + "." +
                    std::to_string(attempt) + ".tmp";
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

} // namespace

bool WriteWholeFile(const std::string& path, std::string_view text, std::string& error) {
    WriteTarget target;
    if (!FindTarget(path, target, error))
        return false;
    if (target.special) {
        const int fd = OpenSpecial(target.path, O_TRUNC);
        if (fd < 0)
            return Failed(error, errno);
        const bool written = WriteAll(fd, text);
        const int code = errno;
        if (::close(fd) != 0 || !written)
            return Failed(error, written ? errno : code);
        return true;
    }
    std::string temporary;
    const int fd = CreateTemporaryBeside(target.path, temporary);
    if (fd < 0)
        return Failed(error, errno);
    bool done = (!target.exists || ::fchmod(fd, target.mode) == 0) && WriteAll(fd, text) &&
                ::fsync(fd) == 0;
    int code = errno;
    if (::close(fd) != 0 && done) {
        done = false;
        code = errno;
    }
    if (done && ::rename(temporary.c_str(), target.path.c_str()) != 0) {
        done = false;
        code = errno;
    }
    if (done)
        return true;
    ::unlink(temporary.c_str());
    return Failed(error, code);
}

bool CanWriteWholeFile(const std::string& path, std::string& error) {
    WriteTarget target;
    if (!FindTarget(path, target, error))
        return false;
    const bool special = target.special;
    std::string temporary;
    const int fd =
        special ? OpenSpecial(target.path, 0) : CreateTemporaryBeside(target.path, temporary);
    if (fd < 0)
        return Failed(error, errno);
    ::close(fd);
    if (!special)
        ::unlink(temporary.c_str());
    return true;
}

FileRead ReadWholeFile(const std::string& path, std::size_t limit, std::string& text,
                       std::string& error) {
    // Opened without waiting: a pipe with no writer would hold the server up
    // before it is known not to be a file at all.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        error = std::strerror(errno);
        if (fd >= 0)
            ::close(fd);
        return FileRead::Unopened;
    }
    // A pipe, a device or a socket may never end, and a folder holds no text.
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        error = "not a regular file";
        return FileRead::Unopened;
    }
    std::FILE* file = ::fdopen(fd, "rb");
    if (file == nullptr) {
        error = std::strerror(errno);
        ::close(fd);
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
        if (!WriteAt(whole, end_)) {
            // What was taken of the line goes again, and the closing line
            // written before comes back: it fitted once, so it fits again.
            if (::ftruncate(fd_, static_cast<off_t>(end_)) == 0 && !closing_.empty())
                WriteAt(closing_ + '\n', end_);
            return false;
        }
        end_ += kept;
        closing_ = closing;
        // A shorter closing line than the last leaves none of it behind.
        return ::ftruncate(fd_, static_cast<off_t>(end_ + closing.size() + 1)) == 0;
    }

  private:
    bool WriteAt(std::string_view bytes, std::size_t at) {
        return WriteInPieces(bytes, [this, at](const char* data, std::size_t size,
                                               std::size_t done) {
            return ::pwrite(fd_, data, size, static_cast<off_t>(at + done));
        });
    }

    int fd_;
    // Where the closing line begins, and what it says.
    std::size_t end_ = 0;
    std::string closing_;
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

std::unique_ptr<AppendedLines> AppendedLines::Open(const std::string& path, std::string& error) {
    // Not waiting for a reader of a pipe to come: the server has a bot to serve.
    const int fd =
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) {
        error = std::strerror(errno);
        return nullptr;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return std::make_unique<AppendedLines>(fd);
}

AppendedLines::~AppendedLines() {
    if (fd_ >= 0)
        ::close(fd_);
}

bool WriteWholeLines(int fd, std::string_view lines, std::string& failure) {
    struct stat st {};
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (WriteAll(fd, lines))
        return true;
    failure = std::strerror(errno);
    if (regular && ::ftruncate(fd, st.st_size) != 0)
        failure += ", and the part written of its last line stays";
    return false;
}

bool AppendedLines::writeLine(std::string_view line) {
    if (fd_ < 0)
        return false;
    std::string whole(line);
    whole += '\n';
    if (WriteWholeLines(fd_, whole, failure_))
        return true;
    ::close(fd_);
    fd_ = -1;
    return false;
}

} // namespace robotenv
