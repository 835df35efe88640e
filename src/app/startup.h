// The steps of start-up and of the end that do not depend on the front end.
#pragma once

#include "app/options.h"

#include <chrono>
#include <string>

namespace robotenv {

struct Context;

// Takes the options into the context: debug switch, login script, scenario,
// anti-idle period, the address to listen on.
void ApplyOptions(Context& ctx, const Options& options);

// Opens the listening socket and adds it to the sockets checked on each
// notification, then starts the scenario, if one is named. False when the
// socket could not be opened; that has been shown.
bool StartListening(Context& ctx, int port);

// Whether the login script and the scenario, those named, can be read now;
// when not, the reason has been shown. They are read anew when they start
// all the same.
bool NamedScriptsReadable(Context& ctx);

// At the server's end: checks still waiting fail, and the JUnit report goes
// to `path` (none when empty). False when it could not be written; `error`
// then says why.
bool WriteReport(Context& ctx, const std::string& path,
                 std::chrono::steady_clock::time_point started, std::string& error);

} // namespace robotenv
