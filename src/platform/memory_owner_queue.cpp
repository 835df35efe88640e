#include "platform/memory_owner_queue.h"

#include <utility>

namespace robotenv {

void MemoryOwnerQueue::post(std::function<void()> work) {
    {
        std::lock_guard lock(mutex_);
        work_.push_back(std::move(work));
    }
    posted_.notify_one();
}

int MemoryOwnerQueue::pump(std::chrono::milliseconds patience) {
    std::deque<std::function<void()>> batch;
    {
        std::unique_lock lock(mutex_);
        posted_.wait_for(lock, patience, [this] { return !work_.empty(); });
        batch.swap(work_);
    }
    // Run outside the lock: the work may post more (it runs in the next pump).
    for (auto& work : batch)
        work();
    return static_cast<int>(batch.size());
}

} // namespace robotenv
