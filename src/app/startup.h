// The steps of start-up that do not depend on the front end.
#pragma once

#include "app/options.h"

namespace robotenv {

struct Context;

// Takes the options into the context: debug switch, login script, anti-idle
// period, the address to listen on.
void ApplyOptions(Context& ctx, const Options& options);

// Opens the listening socket and adds it to the sockets checked on each
// notification. False when it could not be opened; that has been shown.
bool StartListening(Context& ctx, int port);

} // namespace robotenv
