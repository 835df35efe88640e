#include "session/log.h"

#include "core/format.h"
#include "session/chat.h"

#include <cassert>
#include <cstdarg>
#include <cstdio>
#include <thread>

namespace robotenv {

void Log(Chat& chat, std::string_view text) {
    assert(std::this_thread::get_id() == chat.ownerThread);
    // A log line is at most 1023 characters; a longer text is cut there.
    chat.log(text.substr(0, kMaxLogLine));
}

void LogF(Chat& chat, const char* format, ...) {
    char buf[kMaxLogLine + 1];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(buf, sizeof buf, format, args);
    va_end(args);
    if (n < 0)
        return;
    Log(chat,
        std::string_view(buf, std::min<std::size_t>(static_cast<std::size_t>(n), kMaxLogLine)));
}

} // namespace robotenv
