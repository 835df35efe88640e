// Puts the commands into a session: the bot's slash commands answer its
// lines, and the operator's events are logged as a console opens.
#pragma once

namespace robotenv {

struct Services;

void InstallCommands(Services& services);

} // namespace robotenv
