// Reading a script file.
#pragma once

#include <cstddef>
#include <string>

namespace robotenv {

enum class FileRead { Done, Unopened, TooLarge };

// Reads a whole existing file of at most `limit` bytes into `text`; a failed
// read gives an empty text. Unopened: `error` holds the system's description
// of why. TooLarge: the file holds more than `limit` bytes, and `text` is
// left empty.
FileRead ReadWholeFile(const std::string& path, std::size_t limit, std::string& text,
                       std::string& error);

} // namespace robotenv
