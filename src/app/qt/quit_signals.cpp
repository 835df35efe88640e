#include "app/qt/quit_signals.h"

#include <csignal>

namespace robotenv {

QuitOnSignals::QuitOnSignals(SignalDescriptor& quitSignals,
                             std::function<void(const char*)> onSignal)
    : notifier_(quitSignals.fd(), QSocketNotifier::Read) {
    QObject::connect(&notifier_, &QSocketNotifier::activated,
                     [&quitSignals, handle = std::move(onSignal)] {
                         for (int signal : quitSignals.take())
                             handle(signal == SIGINT ? "SIGINT" : "SIGTERM");
                     });
}

QuitOnSignals::~QuitOnSignals() {
    notifier_.setEnabled(false);
}

} // namespace robotenv
