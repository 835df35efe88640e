// The servers under test as child processes, and what /proc tells of them.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace bench {

// A server started by the load client. Its standard input is a pipe the client
// writes to (the operator's events); its standard output, the event log, goes
// to /dev/null; its standard error to a file, shown when it fails to start.
class Child {
  public:
    Child(const std::vector<std::string>& argv, const std::string& errorFile);
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child() { stop(); }

    pid_t pid() const { return pid_; }
    int stdinFd() const { return stdin_; }
    bool running();
    // Closes its input, asks it to end and, after a grace period, makes it.
    void stop();
    // The first line the child wrote to its standard error, if any.
    std::string firstErrorLine() const;

  private:
    pid_t pid_ = -1;
    int stdin_ = -1;
    std::string errorFile_;
};

// A loopback port nobody listens on at the moment of asking.
int FreePort();

struct CpuTime {
    double statSeconds = 0;  // utime + stime, in clock ticks
    double schedSeconds = 0; // sum over the live threads of their run time, in ns
};
CpuTime ReadCpuTime(pid_t pid);
// VmRSS in KiB; -1 when it cannot be read.
long ReadRssKiB(pid_t pid);

// A short description of the machine: CPU model, online cores, kernel.
std::string DescribeMachine();

} // namespace bench
