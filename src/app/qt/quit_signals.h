// SIGINT and SIGTERM end the server as any ordinary end does: what it does at
// its end (the verdict, the JUnit report, closing a recording) is done.
#pragma once

#include <QSocketNotifier>

#include <csignal>
#include <functional>

namespace robotenv {

// The signals are taken from a descriptor rather than a handler. They are
// blocked before any other thread exists, so that every thread started later
// leaves them to it: call this first.
sigset_t BlockQuitSignals();

// Either signal is handed to `onSignal`, by its name ("SIGTERM"), on the
// event loop of the application, which must exist.
class QuitOnSignals {
  public:
    QuitOnSignals(const sigset_t& quitSignals, std::function<void(const char*)> onSignal);
    ~QuitOnSignals();
    QuitOnSignals(const QuitOnSignals&) = delete;
    QuitOnSignals& operator=(const QuitOnSignals&) = delete;

  private:
    int fd_;
    QSocketNotifier notifier_;
};

} // namespace robotenv
