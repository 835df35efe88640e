// The owner queue of the Qt front ends: the event loop of the thread that
// constructed the queue runs the work.
#pragma once

#include "platform/owner_queue.h"

#include <QObject>

#include <deque>
#include <memory>
#include <mutex>

namespace robotenv {

class QtOwnerQueue : public OwnerQueue {
  public:
    // Construct on the owning thread. Work still queued when the queue is
    // destroyed is dropped, unrun.
    QtOwnerQueue();
    ~QtOwnerQueue() override;
    QtOwnerQueue(const QtOwnerQueue&) = delete;
    QtOwnerQueue& operator=(const QtOwnerQueue&) = delete;

    void post(std::function<void()> work) override;

  private:
    class Receiver;
    void runQueued();

    std::mutex mutex_;
    std::deque<std::function<void()>> work_;
    // A run is on its way: a wake-up event or the next turn's timer.
    bool scheduled_ = false;
    std::unique_ptr<Receiver> receiver_;
};

} // namespace robotenv
