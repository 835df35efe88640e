#include "platform/stream_dialogs.h"

#include "core/version.h"

#include <string>

namespace robotenv {

void StreamDialogs::inform(std::string_view text, BoxIcon) {
    std::string line = std::string(kAppName) + ": " + std::string(text);
    // One box, one line.
    for (char& c : line)
        if (c == '\n' || c == '\r')
            c = ' ';
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), out_);
    std::fflush(out_);
}

bool StreamDialogs::askYesNo(std::string_view text, BoxIcon icon) {
    inform(text, icon);
    return false;
}

} // namespace robotenv
