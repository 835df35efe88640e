/*
 * Starts a server as a child process and reads its CPU time, memory and the machine's description
 * from /proc. A Child forks and execs the given argv, with standard input on a pipe the parent
 * keeps, standard output discarded and standard error written to a file. Closing that pipe is the
 * first step of stop(), which then escalates from SIGTERM to SIGKILL. running() reaps the child
 * once it has ended, and marks it gone from then on.
 */
#include "process.h"

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace bench {

Child::Child(const std::vector<std::string>& argv, const std::string& errorFile)
    : errorFile_(errorFile) {
    int pipeFds[2];
    // When the pipe cannot be made, nothing is forked: pid_ and stdin_ stay -1, so running() is
    // false and stop() does nothing.
    if (pipe2(pipeFds, O_CLOEXEC) != 0)
        return;
    pid_ = fork();
    if (pid_ == 0) {
        int devNull = open("/dev/null", O_WRONLY);
        int err = open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // dup2 clears close-on-exec on the copies, so fds 0–2 survive execv while the pipe's own
        // ends close.
        dup2(pipeFds[0], 0);
        dup2(devNull, 1);
        // If the error file cannot be opened, standard error falls back to /dev/null.
        dup2(err >= 0 ? err : devNull, 2);
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        // Reached only when execv fails.
        _exit(127);
    }
    // The parent drops the read end so that closing stdin_ gives the child end-of-file.
    close(pipeFds[0]);
    stdin_ = pipeFds[1];
    if (pid_ < 0) {
        close(stdin_);
        stdin_ = -1;
    }
}

bool Child::running() {
    if (pid_ <= 0)
        return false;
    int status;
    // WNOHANG returns 0 while the child lives; a reaped child or an error both mark it gone.
    if (waitpid(pid_, &status, WNOHANG) == 0)
        return true;
    pid_ = -1;
    return false;
}

void Child::stop() {
    if (stdin_ >= 0) {
        close(stdin_);
        stdin_ = -1;
    }
    if (!running())
        return;
    kill(pid_, SIGTERM);
    // The child is polled every 10 ms for up to 3 s before SIGKILL and a blocking reap.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (running()) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
}

std::string Child::firstErrorLine() const {
    std::ifstream in(errorFile_);
    std::string line;
    std::getline(in, line);
    return line;
}

int FreePort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof addr;
    int port = 0;
    // Binding port 0 lets the kernel choose; 0 is returned if bind or getsockname fails.
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), size) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &size) == 0)
        port = ntohs(addr.sin_port);
    close(fd);
    return port;
}

namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

CpuTime ReadCpuTime(pid_t pid) {
    CpuTime t;
    const std::string base = "/proc/" + std::to_string(pid);
    // Fields 14 and 15; the command name in field 2 may hold blanks, so count
    // from the closing parenthesis that ends it.
    std::string stat = ReadFile(base + "/stat");
    std::size_t close = stat.rfind(')');
    if (close != std::string::npos) {
        // Skipping ") " starts the stream at field 3, so eleven reads (fields 3–13) reach utime
        // and stime.
        std::istringstream fields(stat.substr(close + 2));
        std::string skip;
        for (int i = 3; i < 14; ++i)
            fields >> skip;
        double utime = 0, stime = 0;
        fields >> utime >> stime;
        // Dividing ticks by ticks per second gives seconds: 250 ticks at 100 Hz is 2.5.
        t.statSeconds = (utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
    }
    if (DIR* tasks = opendir((base + "/task").c_str())) {
        while (dirent* e = readdir(tasks)) {
            // Skips "." and "..".
            if (e->d_name[0] == '.')
                continue;
            std::istringstream sched(ReadFile(base + "/task/" + e->d_name + "/schedstat"));
            double ns = 0;
            sched >> ns;
            t.schedSeconds += ns / 1e9;
        }
        closedir(tasks);
    }
    return t;
}

long ReadRssKiB(pid_t pid) {
    std::istringstream status(ReadFile("/proc/" + std::to_string(pid) + "/status"));
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmRSS:"))
            return std::atol(line.c_str() + 6);
    return -1;
}

std::string DescribeMachine() {
    std::string model = "unknown CPU";
    std::istringstream cpuinfo(ReadFile("/proc/cpuinfo"));
    for (std::string line; std::getline(cpuinfo, line);) {
        if (line.starts_with("model name")) {
            model = line.substr(line.find(':') + 2);
            break;
        }
    }
    utsname u{};
    uname(&u);
    return model + ", " + std::to_string(sysconf(_SC_NPROCESSORS_ONLN)) + " cores online, " +
           u.sysname + " " + u.release;
}

} // namespace bench
