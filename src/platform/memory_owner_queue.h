// An owner queue without an event loop: whoever owns the context pumps it.
#pragma once

#include "platform/owner_queue.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace robotenv {

class MemoryOwnerQueue : public OwnerQueue {
  public:
    void post(std::function<void()> work) override;

    // Runs on the calling thread every piece of work queued so far, waiting up
    // to `patience` for the first one when none is queued. Returns how many ran.
    int pump(std::chrono::milliseconds patience = std::chrono::milliseconds(0));

  private:
    std::mutex mutex_;
    std::condition_variable posted_;
    std::deque<std::function<void()>> work_;
};

} // namespace robotenv
