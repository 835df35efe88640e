#include "platform/child_processes.h"

#include <cerrno>
#include <cstdio>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace robotenv {

namespace {

// This process's environment with `extra` set on top.
std::vector<std::string> Environment(const std::vector<std::string>& extra) {
    std::vector<std::string> entries;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string_view entry(*e);
        bool replaced = false;
        for (const std::string& set : extra)
            replaced = replaced || entry.substr(0, entry.find('=') + 1) ==
                                       std::string_view(set).substr(0, set.find('=') + 1);
        if (!replaced)
            entries.emplace_back(entry);
    }
    entries.insert(entries.end(), extra.begin(), extra.end());
    return entries;
}

// The signals a child starts with at their default, whatever this process
// does with them.
constexpr int kDefaultSignals[] = {SIGPIPE, SIGINT, SIGTERM, SIGCHLD, SIGHUP, SIGQUIT};

std::vector<char*> Pointers(std::vector<std::string>& words) {
    std::vector<char*> pointers;
    for (std::string& word : words)
        pointers.push_back(word.data());
    pointers.push_back(nullptr);
    return pointers;
}

} // namespace

pid_t Spawn(const SpawnRequest& request, std::string& error) {
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&files, request.output, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&files, request.errors, STDERR_FILENO);
    if (!request.directory.empty())
        posix_spawn_file_actions_addchdir_np(&files, request.directory.c_str());
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Whatever this process blocks or ignores, the child starts as any
    // program does.
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int signal : kDefaultSignals)
        sigaddset(&defaults, signal);
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    if (request.ownGroup)
        flags |= POSIX_SPAWN_SETPGROUP;
    posix_spawnattr_setflags(&attributes, flags);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setpgroup(&attributes, 0);
    std::vector<std::string> argv = request.argv;
    std::vector<std::string> env = Environment(request.environment);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, argv[0].c_str(), &files, &attributes, Pointers(argv).data(),
                               Pointers(env).data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&files);
    if (rc != 0) {
        error = std::strerror(rc);
        return -1;
    }
    return pid;
}

pid_t SpawnCall(const SpawnRequest& request, const std::function<int()>& body,
                std::string& error) {
    // What this process has buffered is its own, not the child's to write.
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) {
        error = std::strerror(errno);
        return -1;
    }
    if (pid > 0)
        return pid;
    if (request.ownGroup)
        ::setpgid(0, 0);
    const int input = ::open("/dev/null", O_RDONLY);
    ::dup2(input, STDIN_FILENO);
    ::dup2(request.output, STDOUT_FILENO);
    ::dup2(request.errors, STDERR_FILENO);
    ::close_range(STDERR_FILENO + 1, ~0U, 0);
    if (!request.directory.empty() && ::chdir(request.directory.c_str()) != 0)
        ::_exit(127);
    for (int signal : kDefaultSignals)
        std::signal(signal, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    for (const std::string& entry : request.environment)
        ::putenv(const_cast<char*>(entry.c_str()));
    const int status = body();
    std::fflush(nullptr);
    // The parent's state ends with the parent: no handler of its runs here.
    ::_exit(status);
}

std::vector<ChildEnd> ReapEndedChildren() {
    std::vector<ChildEnd> ended;
    int status = 0;
    for (pid_t pid; (pid = ::waitpid(-1, &status, WNOHANG)) > 0;)
        ended.push_back({pid, status});
    return ended;
}

void AdoptOrphans() {
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
}

bool GroupAlive(pid_t group) {
    return ::kill(-group, 0) == 0 || errno == EPERM;
}

void SignalGroup(pid_t group, int signal) {
    ::kill(-group, signal);
}

std::string DescribeEnd(int status) {
    if (WIFSIGNALED(status))
        return "signal " + std::to_string(WTERMSIG(status)) + " (" +
               ::strsignal(WTERMSIG(status)) + ")";
    return "status " + std::to_string(WEXITSTATUS(status));
}

int ProcessorCount() {
    cpu_set_t set;
    if (::sched_getaffinity(0, sizeof set, &set) == 0)
        return CPU_COUNT(&set);
    const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<int>(online) : 1;
}

bool OpenPipe(int& readEnd, int& writeEnd) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return false;
    ::fcntl(fds[0], F_SETFL, O_NONBLOCK);
    readEnd = fds[0];
    writeEnd = fds[1];
    return true;
}

} // namespace robotenv
