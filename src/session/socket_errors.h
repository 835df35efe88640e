#pragma once

namespace robotenv {

struct Context;

struct WSAErrorText {
    int nNum;
    const char* szString;
};

// The socket errors that have a text of their own; the last row (number 0)
// ends the table.
extern const WSAErrorText structWSAError[10];

// The row number for a platform error code, or 0 when no row means the same.
int WSAErrorNumber(int platformError);

// Shows "Unable to <action>: <text or code>" for the last socket error.
int MessageError(Context& ctx, const char* action);

} // namespace robotenv
