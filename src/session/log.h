// The event log: the program's one way of reporting what happens.
#pragma once

#include <string_view>

namespace robotenv {

class Chat;

// Appends a finished text as it stands (a "%" in it is no format).
void Log(Chat& chat, std::string_view text);
// Formats and appends a line.
void LogF(Chat& chat, const char* format, ...) __attribute__((format(printf, 2, 3)));

} // namespace robotenv
