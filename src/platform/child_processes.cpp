#include "platform/child_processes.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <dirent.h>
#include <set>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace robotenv {

namespace {

// The descriptor a child is given for what it tells its parent besides.
constexpr int kExtraDescriptor = 3;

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

// In a child just started from `parent`: it dies with its parent, and starts
// as the request says, with no descriptor of the parent's but its standard
// streams. Only system calls, which a child that shares the parent's memory
// until it starts its program may make. False when it cannot start in its
// folder.
bool BecomeChild(const SpawnRequest& request, pid_t parent) {
    // A supervisor killed outright leaves none of its children behind.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent)
        ::_exit(127);
    if (request.ownGroup)
        ::setpgid(0, 0);
    const int input = ::open("/dev/null", O_RDONLY);
    ::dup2(input, STDIN_FILENO);
    ::dup2(request.output, STDOUT_FILENO);
    ::dup2(request.errors, STDERR_FILENO);
    if (request.extra >= 0)
        ::dup2(request.extra, kExtraDescriptor);
    ::close_range(request.extra >= 0 ? kExtraDescriptor + 1 : STDERR_FILENO + 1, ~0U, 0);
    struct sigaction preset = {};
    preset.sa_handler = SIG_DFL;
    for (int signal : kDefaultSignals)
        ::sigaction(signal, &preset, nullptr);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    return request.directory.empty() || ::chdir(request.directory.c_str()) == 0;
}

// The pid and the parent's pid of every process there is, as /proc has them.
std::vector<std::pair<pid_t, pid_t>> ProcessParents() {
    std::vector<std::pair<pid_t, pid_t>> found;
    DIR* proc = ::opendir("/proc");
    if (proc == nullptr)
        return found;
    while (const dirent* entry = ::readdir(proc)) {
        const pid_t pid = std::atoi(entry->d_name);
        if (pid <= 0)
            continue;
        char path[64];
        std::snprintf(path, sizeof path, "/proc/%d/stat", pid);
        std::FILE* file = std::fopen(path, "re");
        if (file == nullptr)
            continue;
        char text[1024];
        const std::size_t n = std::fread(text, 1, sizeof text - 1, file);
        std::fclose(file);
        text[n] = '\0';
        // "pid (name) state ppid ...": the name may hold anything, but not
        // after its last ')'.
        const char* end = std::strrchr(text, ')');
        char state = 0;
        pid_t ppid = 0;
        if (end != nullptr && std::sscanf(end + 1, " %c %d", &state, &ppid) == 2 && state != 'Z')
            found.emplace_back(pid, ppid);
    }
    ::closedir(proc);
    return found;
}

} // namespace

pid_t Spawn(const SpawnRequest& request, std::string& error) {
    std::vector<std::string> argv = request.argv;
    std::vector<std::string> env = Environment(request.environment);
    const std::vector<char*> args = Pointers(argv);
    const std::vector<char*> envp = Pointers(env);
    const pid_t parent = ::getpid();
    // The child shares this memory until it starts the program, which spares
    // copying this process's: why it could not start is left here.
    volatile int failed = 0;
    const pid_t pid = ::vfork();
    if (pid == 0) {
        if (BecomeChild(request, parent))
            ::execve(args[0], args.data(), envp.data());
        failed = errno;
        ::_exit(127);
    }
    if (pid < 0) {
        error = std::strerror(errno);
        return -1;
    }
    if (failed != 0) {
        ::waitpid(pid, nullptr, 0);
        error = std::strerror(failed);
        return -1;
    }
    return pid;
}

pid_t SpawnCall(const SpawnRequest& request, const std::function<int()>& body,
                std::string& error) {
    // What this process has buffered is its own, not the child's to write.
    std::fflush(nullptr);
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid < 0) {
        error = std::strerror(errno);
        return -1;
    }
    if (pid == 0) {
        if (!BecomeChild(request, parent))
            ::_exit(127);
        for (const std::string& entry : request.environment)
            ::putenv(const_cast<char*>(entry.c_str()));
        const int status = body();
        std::fflush(nullptr);
        // The parent's state ends with the parent: no handler of its runs here.
        ::_exit(status);
    }
    // Either side may be first: the group is there before either signals it.
    if (request.ownGroup)
        ::setpgid(pid, pid);
    return pid;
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

std::vector<pid_t> Descendants(pid_t of) {
    const std::vector<std::pair<pid_t, pid_t>> parents = ProcessParents();
    std::vector<pid_t> found;
    std::vector<pid_t> looked = {of};
    while (!looked.empty()) {
        const pid_t parent = looked.back();
        looked.pop_back();
        for (const auto& [pid, ppid] : parents)
            if (ppid == parent) {
                found.push_back(pid);
                looked.push_back(pid);
            }
    }
    return found;
}

int EndDescendants(std::chrono::milliseconds grace) {
    std::set<pid_t> ended;
    const auto give = [&](int signal) {
        for (pid_t pid : Descendants(::getpid())) {
            ended.insert(pid);
            ::kill(pid, signal);
        }
    };
    give(SIGTERM);
    const auto killAt = std::chrono::steady_clock::now() + grace;
    while (!Descendants(::getpid()).empty() && std::chrono::steady_clock::now() < killAt) {
        // Those that end are this process's to reap, or become so.
        ReapEndedChildren();
        ::usleep(10000);
    }
    for (int round = 0; round < 100 && !Descendants(::getpid()).empty(); ++round) {
        give(SIGKILL);
        ::usleep(10000);
        ReapEndedChildren();
    }
    ReapEndedChildren();
    return static_cast<int>(ended.size());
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
