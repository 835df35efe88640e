/*
 * Turns the link's last socket error into a message box line. The platform code is mapped to a row
 * of a fixed text table when one means the same; otherwise the code itself is shown, with the
 * system's description.
 */
#include "session/socket_errors.h"

#include "core/format.h"
#include "platform/net.h"
#include "session/link.h"

#include <cerrno>

namespace robotenv {

// ReportSocketError searches this table in order; the zero row must stay last, because the search
// stops there.
const SocketErrorText kSocketErrorTexts[10] = {
    {10093, "A successful WSAStartup must occur before using this function."},
    {10050, "The network subsystem or the associated service provider has failed."},
    {10047, "The specified address family is not supported."},
    {10036, "A blocking Windows Sockets 1.1 call is in progress, or the service provider is "
            "still processing a callback function."},
    {10024, "No more socket descriptors are available."},
    {10055, "No buffer space is available. The socket cannot be created."},
    {10043, "The specified protocol is not supported."},
    {10041, "The specified protocol is the wrong type for this socket."},
    {10044, "The specified socket type is not supported in this address family."},
    {0, "Error not found."},
};

int SocketErrorNumber(int platformError) {
    // Only errors that mean the same thing get a row's text; the others show
    // their own number.
    switch (platformError) {
    case ENETDOWN:
        return 10050;
    case EAFNOSUPPORT:
        return 10047;
    case EMFILE:
    // Both of these errors share one row: EMFILE gives 10024 and the text "No more socket
    // descriptors are available."
    case ENFILE:
        return 10024;
    case ENOBUFS:
        return 10055;
    case EPROTONOSUPPORT:
        return 10043;
    case EPROTOTYPE:
        return 10041;
    case ESOCKTNOSUPPORT:
        return 10044;
    default:
        return 0;
    }
}

int ReportSocketError(Link& link, const char* action) {
    // Without a network layer the code is 0, which maps to no row and is reported as error code 0.
    int code = link.net != nullptr ? link.net->lastError() : 0;
    int number = SocketErrorNumber(code);
    const SocketErrorText* row = kSocketErrorTexts;
    // A number of 0 also ends at the terminating row, so an unmapped code reaches the code form
    // below.
    while (row->number != 0 && row->number != number)
        ++row;
    const std::string text = row->number == 0 ? ErrorCodeText(action, code)
                                              : FormatLine("Unable to %s: %s", action, row->text);
    if (link.dialogs != nullptr)
        link.dialogs->inform(text, BoxIcon::None);
    // Returns 1 whether or not a dialog showed the text.
    return 1;
}

std::string ErrorCodeText(const char* action, int code) {
    // Code 0 is no error; its description ("Success") would mislead.
    const std::string description = code != 0 ? ErrorDescription(code) : std::string();
    if (description.empty())
        return FormatLine("Unable to %s: error code %d", action, code);
    return FormatLine("Unable to %s: error code %d (%s)", action, code, description.c_str());
}

} // namespace robotenv
