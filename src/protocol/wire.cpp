/*
 * Defines the banner the server sends after the selector byte, ending with the prompt for the
 * account name.
 */
#include "protocol/wire.h"

namespace robotenv {

const char* const kLoginBanner = "\r\n\r\nEnter your account name and password.\r\n"
                                 "Use 'guest' if you want to chat but do not have an account.\r\n"
                                 "Use 'anonymous' if you only want to issue queries.\r\n"
                                 "Username:";

} // namespace robotenv
