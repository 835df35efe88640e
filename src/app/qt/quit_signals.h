// SIGINT, SIGTERM, SIGHUP and SIGQUIT end the server as any ordinary end
// does: what it does at its end (the verdict, the JUnit report, closing a
// recording) is done.
#pragma once

#include "platform/signal_descriptor.h"

#include <QSocketNotifier>

#include <functional>

namespace robotenv {

// Each signal, taken from `quitSignals` (made for the four of them before any
// other thread exists, so that every thread started later leaves them to
// it), is handed to `onSignal` by its name ("SIGTERM"), on the event loop of
// the application, which must exist. `quitSignals` must outlive this.
class QuitOnSignals {
  public:
    QuitOnSignals(SignalDescriptor& quitSignals, std::function<void(const char*)> onSignal);
    ~QuitOnSignals();
    QuitOnSignals(const QuitOnSignals&) = delete;
    QuitOnSignals& operator=(const QuitOnSignals&) = delete;

  private:
    QSocketNotifier notifier_;
};

} // namespace robotenv
