// Reading a script file, and writing a file a line at a time.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace robotenv {

enum class FileRead { Done, Unopened, TooLarge };

// Reads a whole existing file of at most `limit` bytes into `text`.
// Unopened: the file could not be opened or read (a directory, say), and
// `error` holds the system's description of why. TooLarge: the file holds more than `limit` bytes, and `text` is
// left empty.
FileRead ReadWholeFile(const std::string& path, std::size_t limit, std::string& text,
                       std::string& error);

// Writes `text` as the whole file, made anew or emptied first; false with the
// system's description of why in `error` when it could not be written whole.
bool WriteWholeFile(const std::string& path, std::string_view text, std::string& error);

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
// `error` then holds the system's description of why.
std::unique_ptr<LineFile> CreateLineFile(const std::string& path, std::string& error);

} // namespace robotenv
