#include "app/qt/quit_signals.h"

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

QuitOnSignals::QuitOnSignals(const sigset_t& quitSignals,
                             std::function<void(const char*)> onSignal)
    : fd_(::signalfd(-1, &quitSignals, SFD_NONBLOCK | SFD_CLOEXEC)),
      notifier_(fd_, QSocketNotifier::Read) {
    QObject::connect(&notifier_, &QSocketNotifier::activated,
                     [fd = fd_, handle = std::move(onSignal)] {
                         signalfd_siginfo info{};
                         if (::read(fd, &info, sizeof info) != sizeof info)
                             return;
                         handle(info.ssi_signo == SIGINT ? "SIGINT" : "SIGTERM");
                     });
}

QuitOnSignals::~QuitOnSignals() {
    notifier_.setEnabled(false);
    ::close(fd_);
}

} // namespace robotenv
