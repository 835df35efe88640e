// The program: reads the options, keeps to one server per port, and runs the
// server with its window, or headless when asked to or when there is no display.
#pragma once

namespace robotenv {

int RunApp(int argc, char** argv);

} // namespace robotenv
