// Work handed to the thread that owns the context. Script threads never touch
// the context themselves: they post what they need done and wait for it.
#pragma once

#include <functional>

namespace robotenv {

class OwnerQueue {
  public:
    virtual ~OwnerQueue() = default;
    // Callable from any thread. The owning thread runs posted work one piece at
    // a time, in the order it was posted. Work posted after the owner stopped
    // serving (the server is closing) may never run.
    virtual void post(std::function<void()> work) = 0;
};

} // namespace robotenv
