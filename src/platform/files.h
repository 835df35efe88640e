// Reading a script file, and writing a file a line at a time.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace robotenv {

enum class FileRead { Done, Unopened, TooLarge };

// Reads a whole existing file of at most `limit` bytes into `text`.
// Unopened: the file could not be opened or read, or is no regular file (a
// pipe, a device, a folder: "not a regular file"), and `error` holds why. TooLarge: the file holds more than `limit` bytes, and `text` is
// left empty.
FileRead ReadWholeFile(const std::string& path, std::size_t limit, std::string& text,
                       std::string& error);

// Writes `text` as the whole file; false with the system's description of why
// in `error` when it could not be written whole. A regular file (or a name not
// yet taken) is written to a temporary file in the same folder and renamed
// into place, so that the file holds either what it held before or all of
// `text`, never a part; a device or a pipe (`/dev/stdout`) is written in place.
bool WriteWholeFile(const std::string& path, std::string_view text, std::string& error);

// Whether WriteWholeFile could write `path` now, without leaving a file
// behind or changing what one holds; `error` says why not.
bool CanWriteWholeFile(const std::string& path, std::string& error);

// A text file written a line at a time, which always ends with a closing
// line. Each line is handed to the system as it is written, together with the
// closing line after it, in one write over the closing line written before:
// so the file, killed at any moment, holds every line so far and its close.
class LineFile {
  public:
    virtual ~LineFile() = default;
    // Writes the line and its LF, then `closing` and its LF; false when they
    // could not be written whole.
    virtual bool writeLine(std::string_view line, std::string_view closing) = 0;
};

// Creates the file anew, or empties it. None when it cannot be opened:
// `error` then holds the system's description of why. A line that cannot be
// written whole (a full disk) is cut off again and the closing line written
// back after the last whole one, so the file still ends with its close.
std::unique_ptr<LineFile> CreateLineFile(const std::string& path, std::string& error);

// A text file written a line at a time at its end, which holds whole lines
// only: a line the system takes only in part (a full disk) is cut off again,
// and nothing more is written after it.
// Writes `lines`, whole lines each with its LF, at the end of what `fd` has
// taken; false, with `failure` saying why, when they could not all go. A
// regular file then goes back to its last whole line; a pipe or a device
// keeps what it took.
bool WriteWholeLines(int fd, std::string_view lines, std::string& failure);

class AppendedLines {
  public:
    // None when the file cannot be opened: `error` then says why.
    static std::unique_ptr<AppendedLines> Open(const std::string& path, std::string& error);
    explicit AppendedLines(int fd) : fd_(fd) {}
    ~AppendedLines();
    AppendedLines(const AppendedLines&) = delete;
    AppendedLines& operator=(const AppendedLines&) = delete;

    // Writes the line and its LF; false once a line could not be written.
    bool writeLine(std::string_view line);
    // Why a line could not be written; empty while every line was.
    const std::string& failure() const { return failure_; }

  private:
    int fd_;
    std::string failure_;
};

} // namespace robotenv
