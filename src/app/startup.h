// The steps of start-up and of the end that do not depend on the front end.
#pragma once

#include "app/options.h"

#include <chrono>
#include <string>

namespace robotenv {

class BotSession;
class Chat;
class Dialogs;
class RunTally;
struct Link;
struct Services;
struct Verdict;

// Takes the options into the parts they set: the debug switch, the login
// script, the anti-idle period, the address to listen on, and whether a
// scenario was asked for.
void ApplyOptions(const Options& options, Chat& chat, Link& link, Services& services,
                  Verdict& verdict);

// Opens the listening socket, then starts the scenario, if one is named.
// False when the socket could not be opened; that has been shown.
bool StartListening(BotSession& session, int port, const std::string& scenario);

// Whether the login script and the scenario, those named, can be read now;
// when not, the reason has been shown. They are read anew when they start
// all the same.
bool NamedScriptsReadable(Dialogs* dialogs, const std::string& loginScript,
                          const std::string& scenario);

// At the server's end: checks still waiting fail, and the JUnit report of the
// run's records, which `tally` has taken, goes to the file the options name,
// if any. False when it could not be written; `error` then says why.
bool WriteReport(Verdict& verdict, const RunTally& tally, Chat& chat, const Options& options,
                 std::chrono::steady_clock::time_point started, std::string& error);

} // namespace robotenv
