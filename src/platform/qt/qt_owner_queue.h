// The owner queue of the Qt front ends: work becomes a queued call on an
// object that lives on the thread that constructed the queue, so the event
// loop of that thread runs it.
#pragma once

#include "platform/owner_queue.h"

#include <QObject>

namespace robotenv {

class QtOwnerQueue : public OwnerQueue {
  public:
    // Construct on the owning thread. Work still queued when the queue is
    // destroyed is dropped with its receiver, unrun.
    QtOwnerQueue() = default;

    void post(std::function<void()> work) override;

  private:
    QObject receiver_;
};

} // namespace robotenv
