// Reading a script file.
#pragma once

#include <cstddef>
#include <string>

namespace robotenv {

// Reads at most `limit` bytes from the start of an existing file with one
// read; a failed read gives an empty text. False when the file cannot be opened: `error` then holds
// the system's description of why.
bool ReadFileStart(const std::string& path, std::size_t limit, std::string& text,
                   std::string& error);

} // namespace robotenv
