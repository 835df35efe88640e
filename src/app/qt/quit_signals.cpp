#include "app/qt/quit_signals.h"

#include <QCoreApplication>

#include <pthread.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace robotenv {

sigset_t BlockQuitSignals() {
    sigset_t quitSignals;
    sigemptyset(&quitSignals);
    sigaddset(&quitSignals, SIGINT);
    sigaddset(&quitSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &quitSignals, nullptr);
    return quitSignals;
}

QuitOnSignals::QuitOnSignals(const sigset_t& quitSignals)
    : fd_(::signalfd(-1, &quitSignals, SFD_NONBLOCK | SFD_CLOEXEC)),
      notifier_(fd_, QSocketNotifier::Read) {
    QObject::connect(&notifier_, &QSocketNotifier::activated, [] { QCoreApplication::exit(0); });
}

QuitOnSignals::~QuitOnSignals() {
    notifier_.setEnabled(false);
    ::close(fd_);
}

} // namespace robotenv
