#include "platform/qt/qt_owner_queue.h"

#include <QCoreApplication>
#include <QEvent>

#include <utility>

namespace robotenv {

// Runs the queue on the owning thread whenever one of its wake-up events
// arrives; it reads nothing of the event itself.
class QtOwnerQueue::Receiver : public QObject {
  public:
    explicit Receiver(QtOwnerQueue& queue) : queue_(queue) {}

  protected:
    void customEvent(QEvent*) override { queue_.runQueued(); }

  private:
    QtOwnerQueue& queue_;
};

QtOwnerQueue::QtOwnerQueue() : receiver_(std::make_unique<Receiver>(*this)) {}

QtOwnerQueue::~QtOwnerQueue() {
    // Its wake-up events go with it; the work left in the queue is never run.
    receiver_.reset();
}

void QtOwnerQueue::post(std::function<void()> work) {
    // The work is handed over under a lock of our own and Qt's queue only
    // wakes the owner: Qt's own locks are invisible to the thread sanitizer,
    // which would otherwise take every hand-off to the owner for a race.
    auto* wake = new QEvent(QEvent::User);
    {
        std::lock_guard lock(mutex_);
        work_.push_back(std::move(work));
    }
    QCoreApplication::postEvent(receiver_.get(), wake);
}

void QtOwnerQueue::runQueued() {
    // In the order posted, and only what was queued when this run began: work
    // posted meanwhile waits for the next turn of the event loop, so that
    // script threads that post without pause never starve the sockets, the
    // operator's input and the timers.
    std::deque<std::function<void()>> batch;
    {
        std::lock_guard lock(mutex_);
        batch.swap(work_);
    }
    for (auto& work : batch)
        work();
}

} // namespace robotenv
