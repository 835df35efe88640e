// The server's name and version, as its window, its message boxes and
// --version show them.
#pragma once

namespace robotenv {

inline constexpr const char* kAppName = "Robot testing environment (v0.91)";

} // namespace robotenv
