#pragma once

#include <string>

namespace robotenv {

struct Link;

struct SocketErrorText {
    int number;
    const char* text;
};

// The socket errors that have a text of their own; the last row (number 0)
// ends the table.
extern const SocketErrorText kSocketErrorTexts[10];

// The row number for a platform error code, or 0 when no row means the same.
int SocketErrorNumber(int platformError);

// Shows "Unable to <action>: <text or code>" for the link's last socket error.
int ReportSocketError(Link& link, const char* action);

// "Unable to <action>: error code <code>", and after it the system's
// description of the code in parentheses, when it has one.
std::string ErrorCodeText(const char* action, int code);

} // namespace robotenv
