/*
 * Turns signals into calls on the event loop: when the signal descriptor becomes readable, every
 * signal waiting in it is taken and its name is handed to the callback.
 */
#include "app/qt/quit_signals.h"

#include <csignal>

namespace robotenv {

namespace {

const char* SignalName(int signal) {
    switch (signal) {
    case SIGINT:
        return "SIGINT";
    case SIGHUP:
        return "SIGHUP";
    case SIGQUIT:
        return "SIGQUIT";
    default:
        // Any number other than the first three is named SIGTERM.
        return "SIGTERM";
    }
}

} // namespace

QuitOnSignals::QuitOnSignals(SignalDescriptor& quitSignals,
                             std::function<void(const char*)> onSignal)
    : notifier_(quitSignals.fd(), QSocketNotifier::Read) {
    QObject::connect(&notifier_, &QSocketNotifier::activated,
                     [&quitSignals, handle = std::move(onSignal)] {
                         // Several signals may wait behind one activation; each gets its own call.
                         for (int signal : quitSignals.take())
                             handle(SignalName(signal));
                     });
}

QuitOnSignals::~QuitOnSignals() {
    notifier_.setEnabled(false);
}

} // namespace robotenv
