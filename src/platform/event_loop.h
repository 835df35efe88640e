// The program's event loop, as far as the logic may end it.
#pragma once

namespace robotenv {

class EventLoop {
  public:
    virtual ~EventLoop() = default;
    // Leaves the loop as closing the window does; the program then ends with
    // `exitCode`.
    virtual void exit(int exitCode) = 0;
};

} // namespace robotenv
