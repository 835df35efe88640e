// Reading a script file.
#pragma once

#include <cstddef>
#include <string>

namespace robotenv {

enum class FileRead { Done, Unopened, TooLarge };

// Reads a whole existing file of at most `limit` bytes into `text`.
// Unopened: the file could not be opened or read (a directory, say), and
// `error` holds the system's description of why. TooLarge: the file holds more than `limit` bytes, and `text` is
// left empty.
FileRead ReadWholeFile(const std::string& path, std::size_t limit, std::string& text,
                       std::string& error);

} // namespace robotenv
