// Checks script files without a server: each is read as the server reads it
// and its lines run against a server of its own that has no bot, and the lines
// that would fail whenever they run are reported.
#pragma once

#include <string>
#include <vector>

namespace robotenv {

// The findings, each "FILE:LINE: message" (or "FILE: message" for a file as a
// whole), in the order the files and lines are met. The scripts that "/r" and
// "/ex" lines name are checked too, once each, with their names taken as the
// server takes them (relative to the working directory).
std::vector<std::string> CheckScriptFiles(const std::vector<std::string>& files);

// The commands a command word not known is close to: misspelt or cut short.
// "quiet" gives "quit"; none for a word close to nothing.
std::vector<std::string> CloseCommands(std::string_view word);

} // namespace robotenv
