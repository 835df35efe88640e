// SIGINT and SIGTERM end the server as any ordinary end does: what it does at
// its end (the JUnit report, closing a recording) is done.
#pragma once

#include <QSocketNotifier>

#include <csignal>

namespace robotenv {

// The signals are taken from a descriptor rather than a handler. They are
// blocked before any other thread exists, so that every thread started later
// leaves them to it: call this first.
sigset_t BlockQuitSignals();

// Either signal ends the event loop of the application, which must exist.
class QuitOnSignals {
  public:
    explicit QuitOnSignals(const sigset_t& quitSignals);
    ~QuitOnSignals();
    QuitOnSignals(const QuitOnSignals&) = delete;
    QuitOnSignals& operator=(const QuitOnSignals&) = delete;

  private:
    int fd_;
    QSocketNotifier notifier_;
};

} // namespace robotenv
