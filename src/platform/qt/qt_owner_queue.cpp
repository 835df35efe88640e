#include "platform/qt/qt_owner_queue.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

#include <utility>

namespace robotenv {

// Runs the queue on the owning thread: first on a wake-up event, then, while
// work keeps coming, once per turn of the event loop on a zero timer.
class QtOwnerQueue::Receiver : public QObject {
  public:
    explicit Receiver(QtOwnerQueue& queue) : queue_(queue) {
        again_.setSingleShot(true);
        again_.setInterval(0);
        QObject::connect(&again_, &QTimer::timeout, this, [this] { queue_.runQueued(); });
    }
    void runAgainNextTurn() { again_.start(); }

  protected:
    void customEvent(QEvent*) override { queue_.runQueued(); }

  private:
    QtOwnerQueue& queue_;
    QTimer again_;
};

QtOwnerQueue::QtOwnerQueue() : receiver_(std::make_unique<Receiver>(*this)) {}

QtOwnerQueue::~QtOwnerQueue() {
    // Its wake-up event and timer go with it; the work left in the queue is
    // never run.
    receiver_.reset();
}

void QtOwnerQueue::post(std::function<void()> work) {
    // The work is handed over under a lock of our own and Qt only wakes the
    // owner: Qt's own locks are invisible to the thread sanitizer, which would
    // otherwise take every hand-off to the owner for a race. One wake-up at a
    // time: Qt delivers events posted while it delivers posted events in the
    // same pass, so a wake-up per piece of work would let script threads that
    // post without pause keep the loop from its sockets, timers and input.
    bool wake = false;
    {
        std::lock_guard lock(mutex_);
        work_.push_back(std::move(work));
        wake = !scheduled_;
        scheduled_ = true;
    }
    if (wake)
        QCoreApplication::postEvent(receiver_.get(), new QEvent(QEvent::User));
}

void QtOwnerQueue::runQueued() {
    // In the order posted, and only what was queued when this run began: work
    // posted meanwhile waits for the next turn of the event loop, after the
    // sockets, the timers and the operator's input.
    std::deque<std::function<void()>> batch;
    {
        std::lock_guard lock(mutex_);
        batch.swap(work_);
    }
    for (auto& work : batch)
        work();
    std::lock_guard lock(mutex_);
    scheduled_ = !work_.empty();
    if (scheduled_)
        receiver_->runAgainNextTurn();
}

} // namespace robotenv
