/*
 * Carries ProcessHost's requests to the system: starting, group signals, liveness, pipes and
 * reaping go to the child-process helpers, while read, close and single-process signals call POSIX
 * directly.
 */
#include "platform/process_host.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <unistd.h>

namespace robotenv {

namespace {

constexpr std::size_t kChunk = 64 * 1024;

} // namespace

pid_t SystemProcessHost::start(const SpawnRequest& request, std::string& error) {
    return Spawn(request, error);
}

pid_t SystemProcessHost::startCall(const SpawnRequest& request, const std::function<int()>& body,
                                   std::string& error) {
    return SpawnCall(request, body, error);
}

void SystemProcessHost::signal(pid_t pid, int signal, bool group) {
    // kill() with 0 or a negative pid would reach a whole group or every process, so such pids
    // send nothing.
    if (pid <= 0)
        return;
    if (group)
        SignalGroup(pid, signal);
    else
        ::kill(pid, signal);
}

bool SystemProcessHost::groupAlive(pid_t group) {
    return group > 0 && GroupAlive(group);
}

bool SystemProcessHost::openPipe(int& readEnd, int& writeEnd) {
    return OpenPipe(readEnd, writeEnd);
}

ProcessHost::Read SystemProcessHost::read(int fd, std::string& into) {
    const std::size_t had = into.size();
    // Room for a chunk is made first so read() writes in place; the string is then trimmed back to
    // what arrived.
    into.resize(had + kChunk);
    for (;;) {
        const ssize_t n = ::read(fd, into.data() + had, kChunk);
        if (n < 0 && errno == EINTR)
            continue;
        into.resize(had + static_cast<std::size_t>(std::max<ssize_t>(n, 0)));
        if (n > 0)
            return Read::Some;
        // EAGAIN on the non-blocking end means nothing yet; zero bytes, or any other error, ends
        // the stream.
        return n < 0 && errno == EAGAIN ? Read::Nothing : Read::Ended;
    }
}

void SystemProcessHost::close(int fd) {
    if (fd >= 0)
        ::close(fd);
}

std::vector<ChildEnd> SystemProcessHost::reap() {
    return ReapEndedChildren();
}

ProcessHost::Clock::time_point SystemProcessHost::now() const {
    return Clock::now();
}

} // namespace robotenv
