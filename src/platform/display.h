// Whether the window can be shown at all, asked before the toolkit is started
// (which would end the process when it finds no display).
#pragma once

namespace robotenv {

// False when no X display is named, or the local one named does not answer.
// A platform chosen with QT_QPA_PLATFORM, or a display on another host, is
// taken as given.
bool DisplayAvailable();

} // namespace robotenv
