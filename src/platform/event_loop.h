// The program's event loop, as far as the logic may end it.
#pragma once

namespace robotenv {

class EventLoop {
  public:
    virtual ~EventLoop() = default;
    // Leaves the loop as closing the window does; the program then ends with
    // `exitCode`.
    virtual void exit(int exitCode) = 0;
    // The scenario has ended by itself (its /quit, its deadline) with
    // `exitCode` as its status, its verdict logged. A loop that stays for the
    // verdict to be read is left later, when the user is done; by default the
    // loop is left now.
    virtual void scenarioEnded(int exitCode) { exit(exitCode); }
};

} // namespace robotenv
