// What a supervisor of child processes asks of the system: to start them, to
// signal them, to read what they write, to learn which have ended, and the
// time. Logic that supervises talks to this alone, so that tests drive it
// with processes and time of their own making.
#pragma once

#include "platform/child_processes.h"

#include <chrono>
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace robotenv {

class ProcessHost {
  public:
    using Clock = std::chrono::steady_clock;

    virtual ~ProcessHost() = default;

    // The child's pid; -1 when it could not be started, `error` saying why.
    virtual pid_t start(const SpawnRequest& request, std::string& error) = 0;
    // A copy of this process that runs `body`, as SpawnCall.
    virtual pid_t startCall(const SpawnRequest& request, const std::function<int()>& body,
                            std::string& error) = 0;
    // Sends `signal` to process `pid`, or to every process of the group it
    // leads when `group`.
    virtual void signal(pid_t pid, int signal, bool group) = 0;
    // Whether any process of group `group` is still there.
    virtual bool groupAlive(pid_t group) = 0;

    // A pipe whose read end is this process's and does not block, and whose
    // write end is for a child. False when none could be made.
    virtual bool openPipe(int& readEnd, int& writeEnd) = 0;
    enum class Read { Some, Nothing, Ended };
    // Appends to `into` a chunk of what `fd` holds now: Nothing when it holds
    // none yet, Ended once every writer has closed it.
    virtual Read read(int fd, std::string& into) = 0;
    virtual void close(int fd) = 0;

    // The children that have ended since the last call, without waiting.
    virtual std::vector<ChildEnd> reap() = 0;
    virtual Clock::time_point now() const = 0;
};

// The system's own processes and time.
class SystemProcessHost : public ProcessHost {
  public:
    pid_t start(const SpawnRequest& request, std::string& error) override;
    pid_t startCall(const SpawnRequest& request, const std::function<int()>& body,
                    std::string& error) override;
    void signal(pid_t pid, int signal, bool group) override;
    bool groupAlive(pid_t group) override;
    bool openPipe(int& readEnd, int& writeEnd) override;
    Read read(int fd, std::string& into) override;
    void close(int fd) override;
    std::vector<ChildEnd> reap() override;
    Clock::time_point now() const override;
};

} // namespace robotenv
