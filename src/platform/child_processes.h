// Starting child processes and seeing them end, for a program that
// supervises others: each child's standard streams are descriptors the
// caller gives, its signals start out as a fresh program's, and it is killed
// when this process dies.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace robotenv {

struct SpawnRequest {
    // argv[0] is the program's path.
    std::vector<std::string> argv;
    // Where it starts; this process's working directory when empty.
    std::string directory;
    // "NAME=value" entries set on top of this process's environment.
    std::vector<std::string> environment;
    // Its standard output and error; standard input is /dev/null.
    int output = -1;
    int errors = -1;
    // Its descriptor 3, for what it tells its parent besides; none when -1.
    int extra = -1;
    // A process group of its own, led by it, so that it and whatever it
    // starts can be signalled together.
    bool ownGroup = false;
};

// The child's pid; -1 when it could not be started, `error` saying why.
pid_t Spawn(const SpawnRequest& request, std::string& error);

// As Spawn, but the child is a copy of this process that runs `body` and ends
// with what it returns, instead of starting `request.argv`: this program's
// own code, without loading the program anew. Its other descriptors are
// closed first.
pid_t SpawnCall(const SpawnRequest& request, const std::function<int()>& body,
                std::string& error);

struct ChildEnd {
    pid_t pid;
    // As waitpid() gives it.
    int status;
};

// The children that have ended since the last call, without waiting.
std::vector<ChildEnd> ReapEndedChildren();

// From now on the orphans of this process's children are its children too,
// so that ReapEndedChildren() sees them end.
void AdoptOrphans();

// Every process that descends from `of` and has not ended, its children's
// children too.
std::vector<pid_t> Descendants(pid_t of);

// Ends every descendant of this process: SIGTERM, and SIGKILL after `grace`
// to those still there; reaps them. How many there were.
int EndDescendants(std::chrono::milliseconds grace);

// Whether any process of group `group` is still there.
bool GroupAlive(pid_t group);

// Sends `signal` to every process of group `group`.
void SignalGroup(pid_t group, int signal);

// "status 3", "signal 11 (Segmentation fault)".
std::string DescribeEnd(int status);

// The processors this process may run on.
int ProcessorCount();

// A pipe whose read end does not block; both ends close on exec. False when
// none could be made.
bool OpenPipe(int& readEnd, int& writeEnd);

} // namespace robotenv
