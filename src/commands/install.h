// Puts the commands into a session: the bot's slash commands answer its
// lines, and the operator's events fill the console when a bot connects.
#pragma once

namespace robotenv {

struct Context;

void InstallCommands(Context& ctx);

} // namespace robotenv
