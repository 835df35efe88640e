// The main window's behaviour, apart from the toolkit that draws it.
#pragma once

namespace robotenv {

struct Context;

// Switches the console controls on when a bot connects and off when it goes.
void EnableControls(Context& ctx, bool enable);

// One tick of the anti-idle timer.
void OnAntiIdleTimer(Context& ctx);

// Whether the window may close now: asks first while a bot is connected.
bool ConfirmClose(Context& ctx);

} // namespace robotenv
