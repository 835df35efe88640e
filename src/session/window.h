// What the main window asks of the session, apart from the toolkit that draws it.
#pragma once

namespace robotenv {

struct Context;

// One tick of the anti-idle timer.
void OnAntiIdleTimer(Context& ctx);

// Whether the window may close now: asks first while a bot is connected.
bool ConfirmClose(Context& ctx);

} // namespace robotenv
