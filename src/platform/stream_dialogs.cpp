/*
 * Shows each box as one folded line on the unwaiting output, prefixed with the application name. A
 * question is printed the same way and answered No.
 */
#include "platform/stream_dialogs.h"

#include "core/version.h"

namespace robotenv {

std::string StreamDialogs::Line(std::string_view text) {
    std::string line = std::string(kAppName) + ": " + std::string(text);
    // One box, one line.
    for (char& c : line)
        if (c == '\n' || c == '\r')
            c = ' ';
    return line;
}

void StreamDialogs::inform(std::string_view text, BoxIcon) { out_.writeFoldedLine(Line(text)); }

bool StreamDialogs::askYesNo(std::string_view text, BoxIcon icon) {
    inform(text, icon);
    return false;
}

} // namespace robotenv
