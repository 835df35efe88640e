// The load client: logs a bot into robotenv and into the floor over loopback,
// runs each scenario against both, alternating, and prints one table. Both
// servers are its own child processes on free ports.
//
//   load_client [--robotenv PATH] [--floor PATH] [--rows FILE] [--rounds N]
//               [--lines N] [--repeat K] [--stream-seconds S] [--idle-seconds S]
//
// --rows names a file of further table rows (those of receive_bench).

#include "bot.h"
#include "process.h"
#include "table.h"

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>
#include <unistd.h>

namespace bench {
namespace {

namespace fs = std::filesystem;

// Sent as the login name, so it also appears in the expected /whoami reply.
constexpr const char* kBotName = "BenchBot";
// Both budgets are in milliseconds: 5 s for a child to listen, and 5 s for each prompt of the
// login.
constexpr int kStartMs = 5000;
constexpr int kLoginMs = 5000;
// Round trips that are timed but not kept; the first reply among them is checked against the
// expected text.
constexpr int kWarmUpRounds = 500;
// The expected lines carry no CR LF, because Bot hands lines on without it and every comparison is
// exact.
constexpr std::string_view kScriptLine = "1018 INFO \"script line\"";
// One operator event for robotenv's standard input, and the line the bot should receive for each
// event.
constexpr std::string_view kTalkEvent = "Talk Alice 0 hi\n";
constexpr std::string_view kTalkLine = "1005 TALK Alice 0000 \"hi\"";
constexpr std::string_view kTimeLine = "1018 INFO \"Current system time: none\"";
// A script holds at most this many bytes; the rest of a file is never read.
constexpr std::size_t kScriptBytes = 2047;

// Each field keeps its default unless Parse finds its option; Parse sets both program paths.
struct Options {
    std::string robotenv;
    std::string floor;
    std::string rows;
    int rounds = 20000;
    int lines = 100000;
    int repeat = 3;
    int streamSeconds = 5;
    int idleSeconds = 10;
};

enum class Kind { Robotenv, Floor };

struct Server {
    Kind kind;
    std::string binary;
    const char* name() const { return kind == Kind::Robotenv ? "robotenv" : "floor"; }
};

// What the scenarios of one run share.
struct Run {
    Options o;
    fs::path work; // scripts and the servers' standard error
    // Printed under the table: why a figure is missing, what looked wrong.
    std::vector<std::string> notes;
    // Set once robotenv has failed to start and log a bot in; its later
    // scenarios are skipped.
    std::string robotenvMissing;

    // Keeps each text once, so a failure repeated over the --repeat runs prints a single note.
    void note(std::string text) {
        if (std::find(notes.begin(), notes.end(), text) == notes.end())
            notes.push_back(std::move(text));
    }
};

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

void Sleep(double seconds) {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

// A server with a bot logged in.
struct Session {
    // child is declared before bot, so the bot's socket is destroyed first when a Session ends.
    std::unique_ptr<Child> child;
    int port = 0;
    Bot bot;

    // Logs in again on the same running server, without restarting it; RunFootprint uses this so
    // that a second login starts the login script.
    bool reconnect(std::string& why) {
        bot.close();
        if (!bot.connect(port, Clock::now() + std::chrono::milliseconds(kStartMs),
                         [this] { return child->running(); })) {
            why = "did not accept the bot again";
            return false;
        }
        return bot.logIn(kBotName, kLoginMs, why);
    }
};

// Starts the server as a child on a free port and logs the bot in. Returns null when the program
// is missing, would not listen or would not log in, and records each case as a note. A robotenv
// failure is also stored in robotenvMissing, so every later robotenv scenario returns null at once
// without trying again.
std::unique_ptr<Session> Open(Run& run, const Server& server,
                              const std::vector<std::string>& extra) {
    if (server.kind == Kind::Robotenv && !run.robotenvMissing.empty())
        return nullptr;
    auto fail = [&](const std::string& why) -> std::unique_ptr<Session> {
        std::string text = std::string(server.name()) + " not available: " + why;
        if (server.kind == Kind::Robotenv)
            run.robotenvMissing = text;
        run.note(text);
        return nullptr;
    };
    if (access(server.binary.c_str(), X_OK) != 0)
        return fail("no program at " + server.binary);
    auto s = std::make_unique<Session>();
    s->port = FreePort();
    // The command line is the binary, then --headless for robotenv only, then --port N, then the
    // scenario's extra arguments.
    std::vector<std::string> argv{server.binary};
    if (server.kind == Kind::Robotenv)
        argv.push_back("--headless");
    argv.push_back("--port");
    argv.push_back(std::to_string(s->port));
    argv.insert(argv.end(), extra.begin(), extra.end());
    s->child =
        std::make_unique<Child>(argv, (run.work / (std::string(server.name()) + ".err")).string());
    std::string shown = argv[0];
    for (std::size_t i = 1; i < argv.size(); ++i)
        shown += " " + argv[i];
    // The alive callback stops the retries once the child has exited, so a server that fails at
    // once does not cost the full 5 s.
    if (!s->bot.connect(s->port, Clock::now() + std::chrono::milliseconds(kStartMs),
                        [&] { return s->child->running(); })) {
        std::string err = s->child->firstErrorLine();
        // The message tells a server that is still running but not listening from one that has
        // ended. It adds the first line the server wrote to standard error, when there is one.
        return fail("`" + shown + "` " +
                    (s->child->running()
                         ? "did not listen within " + Fixed(kStartMs / 1000.0, 0) + " s"
                         : "ended without listening") +
                    (err.empty() ? "" : " (it said: " + err + ")"));
    }
    std::string why;
    if (!s->bot.logIn(kBotName, kLoginMs, why))
        return fail("`" + shown + "` accepted the bot but sent " + why);
    return s;
}

// Writes a script file whole, so that a script thread opening it meanwhile
// sees either the old text or the new one.
void WriteScript(const fs::path& path, const std::string& text) {
    // A rename on the same file system replaces the old file in one step, so a half-written script
    // is never visible.
    fs::path temp = path;
    temp += ".new";
    std::ofstream(temp, std::ios::binary) << text;
    fs::rename(temp, path);
}

// Raw lines and, last, the line that hands over to the script itself, as many
// as a script can hold.
std::string StreamScript(const fs::path& path) {
    // Adds 24-byte copies of kScriptLine while the hand-over line still fits within kScriptBytes.
    // With a 40-byte hand-over line, 83 copies take 1,992 bytes and the file is 2,032 bytes; an
    // 84th copy would reach 2,056.
    const std::string handOver = "/ex 0 " + path.string() + "\n";
    std::string text;
    while (text.size() + kScriptLine.size() + 1 + handOver.size() <= kScriptBytes)
        text.append(kScriptLine).append("\n");
    return text + handOver;
}

// ---- Round trips ---------------------------------------------------------

struct RoundTrips {
    double rate = 0;
    double p50 = 0;
    double p99 = 0;
};

// Nearest rank: rank = ceil(p * size), clamped to 1..size. For 20,000 samples, p = 0.99 gives rank
// 19,800 (index 19,799) and p = 0.50 gives index 9,999. The vector must not be empty.
double Percentile(std::vector<double>& sorted, double p) {
    std::size_t rank = static_cast<std::size_t>(std::ceil(p * static_cast<double>(sorted.size())));
    return sorted[std::clamp<std::size_t>(rank, 1, sorted.size()) - 1];
}

// One "/whoami" and its two lines, `n` times.
std::optional<RoundTrips> RunRoundTrips(Bot& bot, int n, std::vector<std::string>* firstReply) {
    // Only lines starting with "1018 INFO" count, so any echo of the request and any other lines
    // are ignored; a round ends when two have come.
    int replyLines = 0;
    auto onLine = [&](std::string_view line) {
        if (!line.starts_with("1018 INFO"))
            return;
        ++replyLines;
        // Keeps only the first two reply lines of the run, which are those of the first round.
        if (firstReply != nullptr && firstReply->size() < 2)
            firstReply->emplace_back(line);
    };
    auto done = [&] { return replyLines >= 2; };
    std::vector<double> micros;
    micros.reserve(static_cast<std::size_t>(n));
    // rate spans all n rounds end to end, including the gaps between rounds; the percentiles come
    // from each round's own span, in microseconds.
    const auto start = Clock::now();
    for (int i = 0; i < n; ++i) {
        replyLines = 0;
        const auto t0 = Clock::now();
        // A stall or a closed connection ends the whole run with no figures.
        if (!bot.sendAll("/whoami\r\n") || !bot.pump(nullptr, onLine, done))
            return std::nullopt;
        micros.push_back(Seconds(Clock::now() - t0) * 1e6);
    }
    const double total = Seconds(Clock::now() - start);
    std::sort(micros.begin(), micros.end());
    return RoundTrips{n / total, Percentile(micros, 0.50), Percentile(micros, 0.99)};
}

// ---- Streams -------------------------------------------------------------

std::string Repeat(std::string_view text, int n) {
    std::string out;
    out.reserve(text.size() * static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        out.append(text);
    return out;
}

// Writes `n` requests into `fd` without waiting (the bot's socket for a flood,
// the server's standard input for operator events) while the bot reads the `n`
// lines that begin with `reply`; lines per second from the first byte written
// to the last line read.
std::optional<double> Drive(Bot& bot, int fd, std::string_view request, std::string_view reply,
                            int n) {
    // All n requests go into one buffer, which pump writes as the descriptor takes it. Reading and
    // writing thus overlap, and neither side waits on a full buffer.
    const std::string data = Repeat(request, n);
    Feed feed{fd, data};
    int got = 0;
    const auto start = Clock::now();
    // Lines that do not start with reply are read but not counted.
    if (!bot.pump(
            &feed, [&](std::string_view line) { got += line.starts_with(reply) ? 1 : 0; },
            [&] { return got >= n; }))
        return std::nullopt;
    return n / Seconds(Clock::now() - start);
}

// Lines equal to `line` per second over `seconds`, from the first one.
std::optional<double> Watch(Bot& bot, std::string_view line, double seconds) {
    long got = 0;
    Clock::time_point first;
    // The clock starts at the first matching line, so startup and login stay out of the rate.
    auto onLine = [&](std::string_view l) {
        if (l != line)
            return;
        if (got++ == 0)
            first = Clock::now();
    };
    // done is asked only after lines have been handed on. The span is therefore at least
    // `seconds`, and can run past it by one more receive.
    auto done = [&] { return got > 0 && Seconds(Clock::now() - first) >= seconds; };
    if (!bot.pump(nullptr, onLine, done))
        return std::nullopt;
    return got / Seconds(Clock::now() - first);
}

// Reads lines equal to `line` until `n` have come.
bool Count(Bot& bot, std::string_view line, long n) {
    // Used for the script lines of the memory figure; false when the stream stops, or stays quiet
    // for kQuietMs, before n lines have come.
    long got = 0;
    return bot.pump(
        nullptr, [&](std::string_view l) { got += l == line ? 1 : 0; }, [&] { return got >= n; });
}

// ---- The scenarios, robotenv and floor alternating -------------------------

template <class T> std::optional<T> Median(std::vector<T> v) {
    // Takes the middle element after sorting, and the upper middle for an even count: {3, 1, 2}
    // gives 2 and {4, 1, 3, 2} gives 3.
    if (v.empty())
        return std::nullopt;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// One entry per run that produced a figure; Median turns each vector into the table's value.
struct Pair {
    std::vector<double> rate, p50, p99, flood;
};

// Failures only add notes and leave their vectors short, so a failed run shrinks the sample that
// Median sees.
void RunConversation(Run& run, const Server& server, Pair& out) {
    auto s = Open(run, server, {});
    if (!s)
        return;
    std::vector<std::string> reply;
    auto warm = RunRoundTrips(s->bot, kWarmUpRounds, &reply);
    if (!warm) {
        run.note(std::string(server.name()) + ": no two-line reply to /whoami");
        return;
    }
    const std::vector<std::string> expected = {
        std::string("1018 INFO \"You are ") + kBotName + ", logged in through a gateway,\"",
        "1018 INFO \"and are currently in channel \"Public Chat 1\".\""};
    // A wrong reply is only noted; the figures below are still taken.
    if (reply != expected)
        run.note(std::string(server.name()) + ": /whoami answered \"" + reply[0] + "\" / \"" +
                 reply[1] + "\"");
    if (auto rt = RunRoundTrips(s->bot, run.o.rounds, nullptr)) {
        out.rate.push_back(rt->rate);
        out.p50.push_back(rt->p50);
        out.p99.push_back(rt->p99);
    } else {
        run.note(std::string(server.name()) + ": round trips stalled");
    }
    // The flood writes every /time into the bot's own socket, so pump polls one descriptor for
    // both directions.
    if (auto f = Drive(s->bot, s->bot.fd(), "/time\r\n", kTimeLine, run.o.lines))
        out.flood.push_back(*f);
    else
        run.note(std::string(server.name()) + ": bot flood stalled before all replies came");
}

struct Streams {
    std::optional<double> script, operatorEvents, floor;
};

// Opens three sessions in turn, each closed at the end of its if block. The first has robotenv
// running the self-repeating login script, and the second has robotenv relaying Talk events from
// its standard input. The third has the floor sending kScriptLine one write at a time, the single
// floor figure for both robotenv rows.
Streams RunStreams(Run& run, const Server& robotenv, const Server& floor) {
    const Options& o = run.o;
    Streams out;
    const fs::path script = run.work / "stream.txt";
    WriteScript(script, StreamScript(script));
    if (auto s = Open(run, robotenv, {"-script", script.string()})) {
        out.script = Watch(s->bot, kScriptLine, o.streamSeconds);
        if (!out.script)
            run.note("robotenv: no script lines from the login script " + script.string());
    }
    if (auto s = Open(run, robotenv, {})) {
        out.operatorEvents = Drive(s->bot, s->child->stdinFd(), kTalkEvent, kTalkLine, o.lines);
        if (!out.operatorEvents)
            run.note(
                "robotenv: the \"Talk\" events on its standard input did not all reach the bot");
    }
    if (auto s = Open(run, floor, {"--stream", std::string(kScriptLine)}))
        out.floor = Watch(s->bot, kScriptLine, o.streamSeconds);
    return out;
}

struct Footprint {
    std::optional<double> idleStat, idleSched, rssIdle, rssRounds, rssScript;
};

// Idle cost with a silent bot, then resident memory after round trips and,
// for robotenv, after script lines. The login script is empty at the first
// login; the second login streams it, and emptying it again ends the stream.
Footprint RunFootprint(Run& run, const Server& server) {
    const Options& o = run.o;
    Footprint out;
    const fs::path script = run.work / "footprint.txt";
    WriteScript(script, "");
    std::vector<std::string> extra;
    if (server.kind == Kind::Robotenv)
        extra = {"-script", script.string()};
    auto s = Open(run, server, extra);
    if (!s)
        return out;
    const pid_t pid = s->child->pid();
    // The idle RSS is read one second after the login.
    Sleep(1);
    out.rssIdle = ReadRssKiB(pid);
    const CpuTime before = ReadCpuTime(pid);
    Sleep(o.idleSeconds);
    const CpuTime after = ReadCpuTime(pid);
    // Idle CPU is the growth of each counter over idleSeconds while the bot sends nothing.
    out.idleStat = after.statSeconds - before.statSeconds;
    out.idleSched = after.schedSeconds - before.schedSeconds;
    // These round trips number o.lines, not o.rounds, which is the count the RSS rows and the
    // growth row name.
    if (!RunRoundTrips(s->bot, o.lines, nullptr)) {
        run.note(std::string(server.name()) + ": round trips for the memory figure stalled");
        return out;
    }
    out.rssRounds = ReadRssKiB(pid);
    // The floor has no login script, so its footprint ends here.
    if (server.kind != Kind::Robotenv)
        return out;
    // Filling the script and logging in again starts the stream. Emptying the script right after
    // Count ends it, whether or not Count succeeded.
    WriteScript(script, StreamScript(script));
    std::string why;
    if (!s->reconnect(why)) {
        run.note("robotenv: second login for the script lines failed: " + why);
        return out;
    }
    const bool streamed = Count(s->bot, kScriptLine, o.lines);
    WriteScript(script, "");
    if (!streamed) {
        run.note("robotenv: the login script stopped before " + Grouped(o.lines) + " lines");
        return out;
    }
    // Lines still arriving are dropped until 500 ms of quiet, so the stream has stopped before RSS
    // is read.
    s->bot.drain(500);
    out.rssScript = ReadRssKiB(pid);
    return out;
}

// ---- Main ------------------------------------------------------------------

std::string Beside(const char* name) {
    // Resolves through /proc/self/exe, so the path does not depend on the working directory.
    return (fs::read_symlink("/proc/self/exe").parent_path() / name).string();
}

// Options come in key-value pairs, and a trailing key with no value is ignored. An unknown key
// ends the program with status 2. A number that does not parse becomes 0 through atoi, except that
// --repeat never falls below 1. robotenv defaults to the directory above this program's own.
Options Parse(int argc, char** argv) {
    Options o;
    o.floor = Beside("floor_server");
    o.robotenv =
        (fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "robotenv").string();
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string_view k = argv[i];
        const char* v = argv[i + 1];
        if (k == "--robotenv")
            o.robotenv = v;
        else if (k == "--floor")
            o.floor = v;
        else if (k == "--rows")
            o.rows = v;
        else if (k == "--rounds")
            o.rounds = std::atoi(v);
        else if (k == "--lines")
            o.lines = std::atoi(v);
        else if (k == "--repeat")
            o.repeat = std::max(1, std::atoi(v));
        else if (k == "--stream-seconds")
            o.streamSeconds = std::atoi(v);
        else if (k == "--idle-seconds")
            o.idleSeconds = std::atoi(v);
        else {
            std::fprintf(stderr, "load_client: unknown option %s\n", argv[i]);
            std::exit(2);
        }
    }
    return o;
}

int Main(int argc, char** argv) {
    Run run;
    run.o = Parse(argc, argv);
    const Options& o = run.o;
    // A write to the standard input of a child that has gone must fail with an error instead of
    // ending the client with SIGPIPE.
    std::signal(SIGPIPE, SIG_IGN);
    // The headless server needs no display; its toolkit must not look for one.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // mkdtemp replaces the XXXXXX in place, so dirTemplate then holds the directory's name.
    char dirTemplate[] = "/tmp/robotenv-bench-XXXXXX";
    if (mkdtemp(dirTemplate) == nullptr) {
        std::perror("load_client: mkdtemp");
        return 1;
    }
    run.work = dirTemplate;
    const Server robotenv{Kind::Robotenv, o.robotenv};
    const Server floor{Kind::Floor, o.floor};

    std::fprintf(stderr, "load_client: round trips and bot flood, %d x floor then robotenv\n",
                 o.repeat);
    Pair r, f;
    // Floor and robotenv alternate within each repetition, so a slow change in the machine's load
    // touches both series alike.
    for (int i = 0; i < o.repeat; ++i) {
        RunConversation(run, floor, f);
        RunConversation(run, robotenv, r);
    }
    std::fprintf(stderr, "load_client: script and operator streams\n");
    const Streams streams = RunStreams(run, robotenv, floor);
    std::fprintf(stderr, "load_client: idle and memory (%d s idle each)\n", o.idleSeconds);
    const Footprint ff = RunFootprint(run, floor);
    const Footprint rf = RunFootprint(run, robotenv);
    // Every session has ended by here, each destroyed at the end of its scenario function.
    fs::remove_all(run.work);

    // Spans o.lines round trips and o.lines script lines, the 2 x lines events the row names. It
    // needs both readings, which only a complete robotenv footprint run yields.
    std::optional<double> growth;
    if (rf.rssIdle && rf.rssScript)
        growth = *rf.rssScript - *rf.rssIdle;
    const std::string n = Grouped(o.lines);
    std::vector<Row> rows = {
        RateRow("round trips /whoami, N=" + Grouped(o.rounds) + " (rounds/s)", Median(r.rate),
                Median(f.rate), 0.85),
        LatencyRow("round trip p50 (us)", Median(r.p50), Median(f.p50), std::nullopt),
        LatencyRow("round trip p99 (us)", Median(r.p99), Median(f.p99), 2.0),
        RateRow("bot flood, " + n + " x /time (lines/s)", Median(r.flood), Median(f.flood), 0.5),
        RateRow("script stream, " + std::to_string(o.streamSeconds) + " s (lines/s)",
                streams.script, streams.floor, std::nullopt),
        RateRow("operator stream, " + n + " x Talk (lines/s)", streams.operatorEvents,
                streams.floor, std::nullopt),
        BoundRow("idle CPU, " + std::to_string(o.idleSeconds) + " s silent bot, /proc stat (s)",
                 rf.idleStat, ff.idleStat, 3, 0.01, true),
        BoundRow("idle CPU, same, per-thread schedstat (s)", rf.idleSched, ff.idleSched, 4, 0.01,
                 true),
        PlainRow("RSS idle (KiB)", rf.rssIdle, ff.rssIdle, 0),
        PlainRow("RSS after " + n + " round trips (KiB)", rf.rssRounds, ff.rssRounds, 0),
        PlainRow("RSS after that and " + n + " script lines (KiB)", rf.rssScript, std::nullopt, 0),
        BoundRow("RSS growth over the " + Grouped(2.0 * o.lines) + " events (KiB)", growth,
                 std::nullopt, 0, 1024, false),
    };
    // Rows from the --rows file follow the built-in ones; an empty file adds a note but does not
    // stop the table.
    if (!o.rows.empty()) {
        std::vector<Row> more = ReadRows(o.rows);
        if (more.empty())
            run.note("no receive-path rows in " + o.rows);
        rows.insert(rows.end(), more.begin(), more.end());
    }
    std::printf("Machine: %s\n", DescribeMachine().c_str());
    std::printf("Round trips and flood: median of %d alternating runs each.\n\n", o.repeat);
    Print(rows);
    std::printf("\nThe floor of both streams sends one line per write as fast as the bot reads.\n");
    for (const std::string& note : run.notes)
        std::printf("Note: %s\n", note.c_str());
    // Once the table is printed the status is 0; problems show only as missing figures and notes.
    return 0;
}

} // namespace
} // namespace bench

int main(int argc, char** argv) {
    return bench::Main(argc, argv);
}
