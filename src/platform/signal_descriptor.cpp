/*
 * Blocks the given signals for the calling thread and opens a nonblocking signalfd for them, so
 * they arrive as records to read instead of running handlers.
 */
#include "platform/signal_descriptor.h"

#include <csignal>
#include <pthread.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace robotenv {

namespace {

int OpenFor(std::initializer_list<int> signals) {
    sigset_t set;
    sigemptyset(&set);
    for (int signal : signals)
        sigaddset(&set, signal);
    // Blocked first, since a signal left unblocked is delivered as usual instead of waiting on the
    // descriptor.
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    return ::signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
}

} // namespace

SignalDescriptor::SignalDescriptor(std::initializer_list<int> signals) : fd_(OpenFor(signals)) {}

SignalDescriptor::~SignalDescriptor() {
    if (fd_ >= 0)
        ::close(fd_);
}

std::vector<int> SignalDescriptor::take() {
    std::vector<int> signals;
    signalfd_siginfo info{};
    // Reads records until a read comes back short; on a nonblocking descriptor that means none is
    // pending.
    while (fd_ >= 0 && ::read(fd_, &info, sizeof info) == sizeof info)
        signals.push_back(static_cast<int>(info.ssi_signo));
    return signals;
}

} // namespace robotenv
