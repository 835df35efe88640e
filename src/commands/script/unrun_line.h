// Lines that look like commands but do not run: a script's author meant them
// to, so they are warned of rather than passed over in silence.
#pragma once

#include <string>
#include <string_view>

namespace robotenv {

class Chat;

// Why `line`, an assembled line that is no command and no raw line, looks
// like a command that does not run: blanks before its "/", or a command word
// without its "/" ("await 2000 pong"). Empty when it looks like none.
std::string WhyNotRun(std::string_view line);

// Logs that the script's line does not run, and why.
void WarnNotRun(Chat& chat, const char* scriptName, int lineNumber, std::string_view why);

} // namespace robotenv
