// The bot session's receive on the chunks a bot typically sends, against an in-memory socket
// layer, and a count of the heap allocations the receive path makes per chunk.
//
//   receive_bench [--rows=FILE] [Google Benchmark options]
//
// --rows writes the figures as rows of the load client's table. The program
// fails (exit status 1) when the receive path allocates.
//
// Every line a chunk completes goes to the line handlers (login, bot commands,
// the event log), which allocate as they build and log lines. Their share is
// counted while they run, inside the very receive that calls them: the linker
// hands the receive's calls of the session's line handler to a wrapper here
// (see CMakeLists.txt). What the receive allocates beyond it is the receive
// path's. The rows keep the name they have always had, ReceiveFromBot.
//
// Handing the same lines to the line handler in a second pass and subtracting
// does not work: storage that grows as lines come (a deque's blocks, a log
// line's string) need not grow equally often in the two passes.

#include "allocation_count.h"
#include "session/log.h"
#include "support/fakes.h"
#include "table.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <string_view>
#include <vector>

// What the line handlers allocated, and how many lines they were handed, since
// the program began.
namespace {
long handlerAllocations = 0;
long handledLines = 0;
} // namespace

// The mangled name of int robotenv::BotSession::handleLine(char*), which takes
// the session as its first argument.
extern "C" int __real__ZN8robotenv10BotSession10handleLineEPc(robotenv::BotSession* session,
                                                              char* line);
extern "C" int __wrap__ZN8robotenv10BotSession10handleLineEPc(robotenv::BotSession* session,
                                                              char* line) {
    const long before = bench::HeapAllocations();
    const int result = __real__ZN8robotenv10BotSession10handleLineEPc(session, line);
    handlerAllocations += bench::HeapAllocations() - before;
    ++handledLines;
    return result;
}

namespace {

using namespace robotenv;

constexpr Socket kBot = 7;

// The bot's side of the connection: each receive takes the current chunk (or
// what of it fits); what the server sends is counted and dropped.
struct ChunkNet : Net {
    std::string_view chunk;
    long sent = 0;

    int recv(Socket, char* buf, int len) override {
        const int n = std::min(len, static_cast<int>(chunk.size()));
        std::memcpy(buf, chunk.data(), static_cast<std::size_t>(n));
        return n;
    }
    int send(Socket, const char*, int len) override {
        sent += len;
        return len;
    }
    int close(Socket) override { return 0; }
    int reset(Socket) override { return 0; }
    int lastError() const override { return 0; }
    Socket socketTcp() override { return INVALID_SOCKET; }
    int getHostName(std::string&) override { return SOCKET_ERROR; }
    bool resolve(const std::string&, uint32_t&) override { return false; }
    int bind(Socket, const SockAddrIn&) override { return SOCKET_ERROR; }
    int listen(Socket, int) override { return SOCKET_ERROR; }
    int boundAddress(Socket, SockAddrIn&) override { return SOCKET_ERROR; }
    Socket accept(Socket, SockAddrIn&) override { return INVALID_SOCKET; }
    void watch(Socket, SocketHandlers) override {}
};

// A connected bot in a server whose event log is already full, so that each
// logged line costs what it costs in a long session.
struct Connection {
    test::World world;
    ChunkNet net;
    Chat& chat = world.chat;
    Link& link = world.link;
    BotSession& session = world.session;
    ReceiveBuffer& buf = world.link.receiveBuffer;

    Connection() {
        // The chat keeps the log as it does headless; the test's view, which
        // keeps a copy of every line, has no part in what is measured.
        chat.unwatch(world.view);
        link.net = &net;
        link.botSocket = kBot;
    }
    void accept() {
        link.loginState = LoginState::AwaitingSelector;
        link.echo = 1;
        buf.start = 0;
        buf.length = 0;
    }
    void receive(std::string_view chunk) {
        net.chunk = chunk;
        int received;
        if (session.receive(kBot, buf, received) != 1) {
            std::fprintf(stderr, "receive_bench: the receive ended the connection\n");
            std::exit(1);
        }
    }
    void logIn() {
        accept();
        receive("\x03\x04");
        receive("BenchBot\r\n");
        receive("secret\r\n");
        for (int i = 0; i < 2 * kEventLogLines; ++i)
            receive("hello\r\n");
    }
};

// One kind of chunk. A chunk that completes no line leaves its bytes in the
// buffer; `fill` such chunks fit before the buffer must be emptied again.
struct Chunk {
    const char* name;
    std::string bytes;
    int fill = 0;
};

const char kLoginName[] = "login, 3 chunks";

std::vector<Chunk> Chunks() {
    std::string text64(64, 'x');
    text64[10] = kErase; // edited away, as a typing bot's mistakes are
    return {
        {"8 slash commands in a chunk",
         "/whoami\r\n/time\r\n/users\r\n/who\r\n/me waves\r\n/w Bob hi there\r\n"
         "/whois Bob\r\n/stats Bob\r\n"},
        {"512-byte line", std::string(510, 'x') + "\r\n"},
        {"64 bytes without line end, echo on", text64, ReceiveBuffer::kSize / 64 - 1},
    };
}

// The lines a chunk hands to the line handler, as it hands them.
std::vector<std::string> LinesOf(const std::string& chunk) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t lf; (lf = chunk.find('\n', start)) != std::string::npos; start = lf + 1) {
        std::string line = chunk.substr(start, lf - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

void Receive(Connection& c, const Chunk& chunk, int& sinceEmptied) {
    if (chunk.fill > 0 && sinceEmptied++ == chunk.fill) {
        c.buf.start = 0;
        c.buf.length = 0;
        sinceEmptied = 1;
    }
    c.receive(chunk.bytes);
}

void BM_Chunk(benchmark::State& state, const Chunk& chunk) {
    Connection c;
    c.logIn();
    if (chunk.fill == 0)
        c.link.echo = 0;
    int sinceEmptied = 0;
    const long before = bench::HeapAllocations();
    for (auto _ : state)
        Receive(c, chunk, sinceEmptied);
    state.counters["allocs"] = static_cast<double>(bench::HeapAllocations() - before) /
                               static_cast<double>(state.iterations());
}

void BM_Login(benchmark::State& state) {
    Connection c;
    c.logIn();
    const long before = bench::HeapAllocations();
    for (auto _ : state) {
        c.accept();
        c.receive("\x03\x04");
        c.receive("BenchBot\r\n");
        c.receive("secret\r\n");
    }
    state.counters["allocs"] = static_cast<double>(bench::HeapAllocations() - before) /
                               static_cast<double>(state.iterations());
}

// ---- Allocations of the receive path, the line handlers' share taken out ----

constexpr int kCountedChunks = 1000;

// The allocations of what `receive` does, less those of the line handlers it
// calls. Fails the program if the handlers are not handed `lines` lines: the
// wrapper would then not see them, and their allocations would be the
// receive path's.
long OwnAllocations(long lines, const auto& receive) {
    const long handlersBefore = handlerAllocations;
    const long linesBefore = handledLines;
    const long before = bench::HeapAllocations();
    receive();
    const long total = bench::HeapAllocations() - before;
    if (handledLines - linesBefore != lines) {
        std::fprintf(stderr,
                     "receive_bench: the line handlers were handed %ld lines, not %ld: "
                     "is the line handler wrapped at link time?\n",
                     handledLines - linesBefore, lines);
        std::exit(1);
    }
    return total - (handlerAllocations - handlersBefore);
}

double ReceivePathAllocations(const Chunk& chunk) {
    Connection c;
    c.logIn();
    const auto lines = static_cast<long>(LinesOf(chunk.bytes).size());
    int sinceEmptied = 0;
    long own = 0;
    for (int i = 0; i < kCountedChunks; ++i)
        own += OwnAllocations(lines, [&] { Receive(c, chunk, sinceEmptied); });
    return static_cast<double>(own) / kCountedChunks;
}

double LoginReceivePathAllocations() {
    Connection c;
    c.logIn();
    long own = 0;
    for (int i = 0; i < kCountedChunks; ++i)
        own += OwnAllocations(2, [&] {
            c.accept();
            c.receive("\x03\x04");
            c.receive("BenchBot\r\n");
            c.receive("secret\r\n");
        });
    return static_cast<double>(own) / kCountedChunks;
}

// ---- Reporting --------------------------------------------------------------

// Prints as usual and keeps the time and the allocation count of every run.
class KeepingReporter : public benchmark::ConsoleReporter {
  public:
    struct Figures {
        double ns = 0;
        double allocs = 0;
    };
    std::map<std::string, Figures> figures; // by chunk name

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred || run.run_type != Run::RT_Iteration)
                continue;
            const std::string name = run.benchmark_name();
            auto allocs = run.counters.find("allocs");
            figures[name.substr(name.find('/') + 1)] = {
                run.GetAdjustedCPUTime(),
                allocs != run.counters.end() ? allocs->second.value : 0.0};
        }
    }
};

std::string TakeRowsOption(int& argc, char** argv) {
    std::string path;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        if (a.starts_with("--rows="))
            path = std::string(a.substr(7));
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    return path;
}

} // namespace

int main(int argc, char** argv) {
    const std::string rowsPath = TakeRowsOption(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 2;

    const std::vector<Chunk> chunks = Chunks();
    benchmark::RegisterBenchmark((std::string("ReceiveFromBot/") + kLoginName).c_str(), BM_Login);
    for (const Chunk& chunk : chunks)
        benchmark::RegisterBenchmark((std::string("ReceiveFromBot/") + chunk.name).c_str(),
                                     BM_Chunk, chunk);
    KeepingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    // The receive path's own allocations must be zero; each one is a finding.
    std::vector<std::pair<std::string, double>> own = {{kLoginName, LoginReceivePathAllocations()}};
    for (const Chunk& chunk : chunks)
        own.emplace_back(chunk.name, ReceivePathAllocations(chunk));
    bool clean = true;
    std::vector<bench::Row> rows;
    for (const auto& [name, allocations] : own) {
        auto f = reporter.figures.find(name);
        if (f != reporter.figures.end()) {
            rows.push_back({"ReceiveFromBot, " + name + " (CPU ns)", bench::Fixed(f->second.ns, 0),
                            "-", "-", "", "-"});
            rows.push_back({"  heap allocations, line handlers included",
                            bench::Fixed(f->second.allocs, 1), "-", "-", "", "-"});
        }
        const bool ok = allocations == 0;
        clean = clean && ok;
        rows.push_back({"  heap allocations of the receive path itself",
                        bench::Fixed(allocations, 2), "-", "-", "0", ok ? "ok" : "MISS"});
        if (!ok)
            std::fprintf(stderr,
                         "receive_bench: FAIL: the receive path allocates %.2f times per %s\n",
                         allocations, name.c_str());
    }
    if (!rowsPath.empty()) {
        std::ofstream out(rowsPath);
        for (const bench::Row& row : rows)
            out << bench::ToLine(row) << '\n';
    }
    benchmark::Shutdown();
    return clean ? 0 : 1;
}
