/*
 * Tests that work posted to a QtOwnerQueue runs on the thread that built the queue, in posting
 * order, without starving the event loop's timers. They also test that work still queued when the
 * queue is destroyed never runs and is released. Each queue here is built on the test thread, and
 * posted work only runs once QTRY_ or processEvents spins that thread's event loop.
 */
#include "platform/qt/qt_owner_queue.h"

#include <QCoreApplication>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <thread>
#include <vector>

using robotenv::QtOwnerQueue;

class QtOwnerQueueTest : public QObject {
    Q_OBJECT

  private slots:
    void runsWorkOnItsOwnThreadInOrder() {
        QtOwnerQueue queue;
        std::vector<int> order;
        std::vector<std::thread::id> threads;
        // All posts come from a second thread, but every item must run on the test thread that
        // owns the queue, and in the order posted.
        std::thread poster([&] {
            for (int i = 0; i < 100; ++i)
                queue.post([&, i] {
                    order.push_back(i);
                    threads.push_back(std::this_thread::get_id());
                });
        });
        poster.join();
        QTRY_COMPARE(order.size(), std::size_t(100));
        for (int i = 0; i < 100; ++i) {
            QCOMPARE(order[i], i);
            QCOMPARE(threads[i], std::this_thread::get_id());
        }
    }

    // Script threads post their next line as soon as the last one ran; the
    // event loop must still get round to its timers and sockets.
    void workPostedWithoutPauseLeavesTheLoopItsTurn() {
        QtOwnerQueue queue;
        bool timerFired = false;
        int runs = 0;
        // again posts itself each time it runs until the timer fires, so the queue is never empty;
        // the timer can fire only if the queue yields to the loop between items.
        std::function<void()> again = [&] {
            ++runs;
            if (!timerFired)
                queue.post(again);
        };
        queue.post(again);
        QTimer::singleShot(1, [&] { timerFired = true; });
        QTRY_VERIFY_WITH_TIMEOUT(timerFired, 5000);
        QVERIFY(runs > 0);
    }

    void dropsWorkStillQueuedWhenDestroyed() {
        auto ran = std::make_shared<bool>(false);
        {
            QtOwnerQueue queue;
            queue.post([ran] { *ran = true; });
        }
        QCoreApplication::processEvents();
        QVERIFY(!*ran);
        // A count of one means the queued closure, the other holder of ran, was destroyed along
        // with the queue.
        QCOMPARE(ran.use_count(), 1L);
    }
};

QTEST_GUILESS_MAIN(QtOwnerQueueTest)
#include "qt_owner_queue_test.moc"
