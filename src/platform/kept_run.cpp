#include "platform/kept_run.h"

#include "platform/child_processes.h"

#include <csignal>
#include <cstdio>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace robotenv {

namespace {

using namespace std::chrono_literals;

// How long what the work left has to end on SIGTERM before SIGKILL.
constexpr auto kLeftGrace = 2s;

} // namespace

int RunKept(const std::function<int()>& work) {
    sigset_t watched;
    sigemptyset(&watched);
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGCHLD})
        sigaddset(&watched, signal);
    sigset_t before;
    ::sigprocmask(SIG_BLOCK, &watched, &before);
    // What the work leaves when it is killed outright comes here, not to init.
    AdoptOrphans();
    std::fflush(nullptr);
    const pid_t keeper = ::getpid();
    const pid_t worker = ::fork();
    if (worker < 0) {
        ::sigprocmask(SIG_SETMASK, &before, nullptr);
        return work();
    }
    if (worker == 0) {
        ::sigprocmask(SIG_SETMASK, &before, nullptr);
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != keeper)
            ::_exit(1);
        const int status = work();
        std::fflush(nullptr);
        ::_exit(status);
    }
    int status = 0;
    for (bool running = true; running;) {
        siginfo_t info;
        const int signal = ::sigwaitinfo(&watched, &info);
        if (signal == SIGCHLD) {
            // Orphans the work left are reaped as they end, as well as it.
            for (const ChildEnd& end : ReapEndedChildren())
                if (end.pid == worker) {
                    status = end.status;
                    running = false;
                }
        } else if (signal > 0 && info.si_code == SI_USER) {
            // One sent to this process alone; one the terminal sends to the
            // whole group reaches the work by itself.
            ::kill(worker, signal);
        }
    }
    EndDescendants(kLeftGrace);
    ::sigprocmask(SIG_SETMASK, &before, nullptr);
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
}

} // namespace robotenv
