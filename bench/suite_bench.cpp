// The suite runner's benchmark: a suite of ping scenarios run by
// "robotenv test" against examples/ping_bot.py, beside its floor: the same bot
// processes at the same parallelism, each served by a minimal server of this
// program's own that greets it, takes its login, sends one "!ping" and closes
// on the answer. Runner and floor alternate; the medians of their wall times
// are compared.
//
//   suite_bench --robotenv PATH --bot PATH [--python PATH] [--scenarios N] [--jobs J]
//               [--rounds R] [--rows FILE]
//
// The bot runs on the system's Python (/usr/bin/python3) unless --python names
// another.
// --rows appends the figures as rows of the load client's table; without it
// they are printed. Progress goes to standard error.

#include "table.h"

#include "platform/child_processes.h"
#include "platform/signal_descriptor.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <string_view>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace bench {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using robotenv::ChildEnd;

constexpr std::string_view kBanner =
    "\r\n\r\nEnter your account name and password.\r\n"
    "Use 'guest' if you want to chat but do not have an account.\r\n"
    "Use 'anonymous' if you only want to issue queries.\r\n"
    "Username:";
// Each scenario awaits the login, sends one "!ping" and awaits the answer:
// what the floor does.
constexpr const char* kScenario = "/awaitlogin 10000\n/t Alice 0 !ping\n/await 5000 pong\n/quit\n";
constexpr int kTargetPercent = 130;

struct Options {
    std::string robotenv;
    std::string bot;
    std::string python = "/usr/bin/python3";
    std::string rows;
    int scenarios = 200;
    int jobs = robotenv::ProcessorCount();
    int rounds = 3;
};

struct Measured {
    double seconds = 0;
    // user + system time of the children: servers and bots, or bots alone.
    double cpuSeconds = 0;
    bool ok = false;
};

double ChildrenCpu() {
    rusage usage{};
    ::getrusage(RUSAGE_CHILDREN, &usage);
    const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// ---- The runner -----------------------------------------------------------

Measured RunTheRunner(const Options& o, const fs::path& suite) {
    const double cpuBefore = ChildrenCpu();
    const auto began = Clock::now();
    robotenv::SpawnRequest request;
    request.argv = {o.robotenv, "test", "--bot", o.python + " " + o.bot + " {host} {port}", "-j",
                    std::to_string(o.jobs), suite.string()};
    const fs::path said = suite.parent_path() / "runner.out";
    const int output = ::open(said.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    request.output = output;
    request.errors = output;
    std::string error;
    const pid_t pid = robotenv::Spawn(request, error);
    ::close(output);
    Measured m;
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid) {
        std::fprintf(stderr, "suite_bench: cannot run %s: %s\n", o.robotenv.c_str(), error.c_str());
        return m;
    }
    m.seconds = std::chrono::duration<double>(Clock::now() - began).count();
    m.cpuSeconds = ChildrenCpu() - cpuBefore;
    m.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!m.ok) {
        // Its summary of what failed, before the folder goes.
        std::fprintf(stderr, "suite_bench: robotenv test ended with %s:\n",
                     robotenv::DescribeEnd(status).c_str());
        std::ifstream in(said);
        bool failures = false;
        for (std::string line; std::getline(in, line);) {
            failures = failures || (line.starts_with("FAIL ") && line.find(" checks, ") == std::string::npos);
            if (failures)
                std::fprintf(stderr, "  %s\n", line.c_str());
        }
    }
    return m;
}

// ---- The floor ------------------------------------------------------------

enum class Stage { Accepting, Selector, Name, Password, Ping, Ending, Done };

// One bot and the minimal server for it.
struct FloorRun {
    int listener = -1;
    int connection = -1;
    pid_t bot = -1;
    bool botRunning = false;
    bool botSignalled = false;
    bool started = false;
    Clock::time_point giveUpAt;
    Stage stage = Stage::Accepting;
    std::string input;
    bool failed = false;
    // What went wrong, when the run failed.
    std::string why;
};

// A run that takes longer than this has failed.
constexpr auto kRunLimit = std::chrono::seconds(30);

int Listen(int& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof sa;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 ||
        ::listen(fd, 2) != 0 || ::getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len) != 0)
        return -1;
    port = ntohs(sa.sin_port);
    return fd;
}

void Send(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n <= 0 && errno != EINTR && errno != EAGAIN)
            return;
        if (n > 0)
            bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

void Close(int& fd) {
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

void Start(FloorRun& run, const Options& o, int devNull) {
    run.started = true;
    run.giveUpAt = Clock::now() + kRunLimit;
    int port = 0;
    run.listener = Listen(port);
    robotenv::SpawnRequest request;
    request.argv = {"/bin/sh", "-c", o.python + " " + o.bot + " 127.0.0.1 " + std::to_string(port)};
    request.output = devNull;
    request.errors = devNull;
    request.ownGroup = true;
    std::string error;
    run.bot = run.listener < 0 ? -1 : robotenv::Spawn(request, error);
    run.botRunning = run.bot > 0;
    if (!run.botRunning) {
        run.failed = true;
        run.why = "it could not be started: " + error;
        Close(run.listener);
        run.stage = Stage::Ending;
    }
}

// What the server says to what the bot sent, by stage.
void Serve(FloorRun& run) {
    char buf[4096];
    const ssize_t n = ::recv(run.connection, buf, sizeof buf, 0);
    if (n <= 0) {
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            return;
        run.failed = true;
        run.why = n == 0 ? "it closed the connection" : std::strerror(errno);
        run.stage = Stage::Ending;
        Close(run.connection);
        return;
    }
    run.input.append(buf, static_cast<std::size_t>(n));
    if (run.stage == Stage::Selector) {
        run.input.clear();
        Send(run.connection, kBanner);
        run.stage = Stage::Name;
        return;
    }
    const std::size_t lf = run.input.find('\n');
    if (lf == std::string::npos)
        return;
    std::string line = run.input.substr(0, lf);
    run.input.erase(0, lf + 1);
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    if (run.stage == Stage::Name) {
        Send(run.connection, "Password:");
        run.stage = Stage::Password;
    } else if (run.stage == Stage::Password) {
        Send(run.connection, "\r\n2010 NAME pingbot\r\n1007 CHANNEL \"Public Chat 1\"\r\n"
                             "1005 TALK Alice 0000 \"!ping\"\r\n");
        run.stage = Stage::Ping;
    } else if (run.stage == Stage::Ping && line == "pong") {
        Close(run.connection);
        run.stage = Stage::Ending;
    }
}

Measured RunTheFloor(const Options& o) {
    robotenv::SignalDescriptor children{SIGCHLD};
    // The bots' own children are this program's to reap when their shell
    // goes first, as they are the runner's: their ends wake the loop, and
    // their time is counted.
    robotenv::AdoptOrphans();
    const int devNull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    const double cpuBefore = ChildrenCpu();
    const auto began = Clock::now();
    std::vector<FloorRun> runs(static_cast<std::size_t>(o.scenarios));
    std::size_t next = 0;
    std::size_t done = 0;
    bool failed = false;
    while (done < runs.size()) {
        std::size_t active = 0;
        for (const FloorRun& run : runs)
            active += run.started && run.stage != Stage::Done ? 1 : 0;
        for (; active < static_cast<std::size_t>(o.jobs) && next < runs.size(); ++next, ++active)
            Start(runs[next], o, devNull);
        std::vector<pollfd> fds = {{children.fd(), POLLIN, 0}};
        std::vector<FloorRun*> owners = {nullptr};
        int wait = 1000;
        for (std::size_t i = 0; i < next; ++i) {
            FloorRun& run = runs[i];
            // As often as the runner looks for a bot's group to be gone.
            if (run.stage == Stage::Ending)
                wait = 50;
            const int fd = run.stage == Stage::Accepting ? run.listener : run.connection;
            if (run.stage != Stage::Done && run.stage != Stage::Ending && fd >= 0) {
                fds.push_back({fd, POLLIN, 0});
                owners.push_back(&run);
            }
        }
        ::poll(fds.data(), fds.size(), wait);
        children.take();
        for (std::size_t i = 1; i < fds.size(); ++i) {
            if (fds[i].revents == 0)
                continue;
            FloorRun& run = *owners[i];
            if (run.stage == Stage::Accepting) {
                run.connection = ::accept4(run.listener, nullptr, nullptr, SOCK_CLOEXEC);
                if (run.connection < 0)
                    continue;
                // The listener stays until the bot is gone, so that the
                // system gives its port to no other run, to which the bot
                // could still connect as it comes back.
                Send(run.connection, "Connection from [127.0.0.1]");
                run.stage = Stage::Selector;
            } else {
                Serve(run);
            }
        }
        const std::vector<ChildEnd> ended = robotenv::ReapEndedChildren();
        const Clock::time_point now = Clock::now();
        for (std::size_t i = 0; i < next; ++i) {
            FloorRun& run = runs[i];
            for (const ChildEnd& child : ended)
                if (child.pid == run.bot)
                    run.botRunning = false;
            if (run.stage != Stage::Done && run.stage != Stage::Ending &&
                (!run.botRunning || now >= run.giveUpAt)) {
                // The bot ended, or took too long, before its answer.
                run.failed = true;
                run.why = run.botRunning ? "it took too long" : "it ended first";
                Close(run.connection);
                Close(run.listener);
                run.stage = Stage::Ending;
            }
            if (run.stage != Stage::Ending)
                continue;
            // As the runner ends a bot once its scenario has ended.
            if (run.botRunning && !run.botSignalled) {
                robotenv::SignalGroup(run.bot, SIGTERM);
                run.botSignalled = true;
            }
            if (run.bot <= 0 || (!run.botRunning && !robotenv::GroupAlive(run.bot))) {
                Close(run.listener);
                run.stage = Stage::Done;
                failed = failed || run.failed;
                ++done;
            }
        }
    }
    ::close(devNull);
    Measured m;
    m.seconds = std::chrono::duration<double>(Clock::now() - began).count();
    m.cpuSeconds = ChildrenCpu() - cpuBefore;
    m.ok = !failed;
    for (const FloorRun& run : runs)
        if (run.failed)
            std::fprintf(stderr, "suite_bench: a bot of the floor did not answer: %s\n",
                         run.why.c_str());
    return m;
}

// ---- Main -----------------------------------------------------------------

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

Options Parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string_view k = argv[i];
        const char* v = argv[i + 1];
        if (k == "--robotenv")
            o.robotenv = v;
        else if (k == "--bot")
            o.bot = v;
        else if (k == "--python")
            o.python = v;
        else if (k == "--rows")
            o.rows = v;
        else if (k == "--scenarios")
            o.scenarios = std::max(1, std::atoi(v));
        else if (k == "--jobs")
            o.jobs = std::max(1, std::atoi(v));
        else if (k == "--rounds")
            o.rounds = std::max(1, std::atoi(v));
        else {
            std::fprintf(stderr, "suite_bench: unknown option %s\n", argv[i]);
            std::exit(2);
        }
    }
    if (o.robotenv.empty() || o.bot.empty()) {
        std::fprintf(stderr, "suite_bench: --robotenv PATH and --bot PATH are needed\n");
        std::exit(2);
    }
    return o;
}

int Main(int argc, char** argv) {
    const Options o = Parse(argc, argv);
    std::string pattern = (fs::temp_directory_path() / "suite-bench-XXXXXX").string();
    const fs::path work = ::mkdtemp(pattern.data());
    const fs::path suite = work / "suite";
    fs::create_directory(suite);
    for (int i = 0; i < o.scenarios; ++i)
        std::ofstream(suite / ("ping" + std::to_string(1000 + i) + ".txt")) << kScenario;
    std::vector<double> runner, floor, runnerCpu, floorCpu;
    bool ok = true;
    for (int round = 1; round <= o.rounds; ++round) {
        const Measured r = RunTheRunner(o, suite);
        const Measured f = RunTheFloor(o);
        std::fprintf(stderr, "suite_bench: round %d of %d: robotenv test %.2f s, floor %.2f s\n",
                     round, o.rounds, r.seconds, f.seconds);
        ok = ok && r.ok && f.ok;
        runner.push_back(r.seconds);
        floor.push_back(f.seconds);
        runnerCpu.push_back(r.cpuSeconds);
        floorCpu.push_back(f.cpuSeconds);
    }
    std::error_code ec;
    fs::remove_all(work, ec);
    const std::string what = std::to_string(o.scenarios) + " ping scenarios, -j " +
                             std::to_string(o.jobs) + ", median of " + std::to_string(o.rounds);
    std::vector<Row> rows = {
        LatencyRow("suite of " + what + ", wall (s)", ok ? Figure(Median(runner)) : std::nullopt,
                   Median(floor), kTargetPercent / 100.0),
        PlainRow("  CPU of its servers and bots, or bots alone (s)", Median(runnerCpu),
                 Median(floorCpu), 1),
    };
    if (o.rows.empty()) {
        Print(rows);
    } else {
        std::ofstream out(o.rows, std::ios::app);
        for (const Row& row : rows)
            out << ToLine(row) << "\n";
    }
    return ok ? 0 : 1;
}

} // namespace

} // namespace bench

int main(int argc, char** argv) {
    return bench::Main(argc, argv);
}
