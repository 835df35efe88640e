// The commands that make a script a test of the bot, and the one verdict that
// ends a scenario however the run ends.
#pragma once

#include "commands/script/command_line.h"

#include <string_view>

namespace robotenv {

class Chat;
struct Services;
struct Verdict;

// "/quit": every waiting check fails, the verdict is logged and the event
// loop is told the scenario ended with it. No script runs anything more.
bool ScriptQuit(ScriptCommandLine& cmd);

// The deadline of `seconds` has come: every waiting check fails, the verdict
// is logged and the event loop is told the scenario ended with status 1.
void EndAtDeadline(Verdict& verdict, Chat& chat, const Services& services, int seconds);

// The server is to end before the scenario's /quit, by a signal or the
// window's closing (`cause`: "SIGTERM", "closing the window"). While a
// scenario runs, that is said, every waiting check fails, the verdict is
// logged and the status is 1; after the scenario's own end it is the
// verdict's, otherwise 0. The event loop is left with that status; the
// status is returned too, for a loop that has already ended.
int EndBeforeQuit(Verdict& verdict, Chat& chat, const Services& services, std::string_view cause);

// 0 when no check failed, no script line went wrong and the scenario's own end
// did not fail it, else 1.
int VerdictStatus(const Verdict& verdict);

} // namespace robotenv
