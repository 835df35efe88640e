#include "app/suite/scenario_job.h"

#include "commands/script/script_check.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace robotenv {

namespace {

using namespace std::chrono_literals;

// How long a server may take to say where it listens.
constexpr auto kListenWait = 10s;
// How long a server may run past its own deadline, which ends it by itself.
constexpr auto kPastDeadline = 10s;
// From SIGTERM to SIGKILL, for a server and for the bot's group.
constexpr auto kServerGrace = 5s;
constexpr auto kBotGrace = 2s;
// From SIGKILL until a process that does not go is given up on.
constexpr auto kGiveUp = 5s;
// A bot whose connection had ended before the scenario did may be ending by
// itself when the server ends: it has this long to say how, before SIGTERM.
constexpr auto kSelfEndWait = 200ms;
// While the bot's group outlives its shell, how often it is looked for.
constexpr auto kGroupLook = 50ms;
constexpr std::size_t kLastLogLines = 10;
// Servers started anew for a run whose port the system had given another run
// still under way.
constexpr int kMaxReplacements = 10;
constexpr std::size_t kKeptStderr = 64 * 1024;
constexpr std::size_t kBotOutputTail = 4 * 1024;
// The longest record kept whole: a check's, with the bot's last lines.
constexpr std::size_t kLongestRecord = 1024 * 1024;
constexpr const char* kHost = "127.0.0.1";

std::string Replaced(std::string text, std::string_view what, const std::string& by) {
    for (std::size_t at = 0; (at = text.find(what, at)) != std::string::npos; at += by.size())
        text.replace(at, what.size(), by);
    return text;
}

void WriteAll(int fd, const char* data, std::size_t n) {
    while (fd >= 0 && n > 0) {
        const ssize_t w = ::write(fd, data, n);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return;
        data += w;
        n -= static_cast<std::size_t>(w);
    }
}

// The verdict came while the bot was connected: a bot that ends now ends
// because the scenario did.
bool EndedWithTheScenario(const RunTally& tally) {
    return tally.verdict() && tally.connectedAtVerdict();
}

// Reads what `fd` holds now, handing each chunk to `take`; closes it at
// its end.
template <class Take> void Drain(ProcessHost& host, int& fd, Take take) {
    std::string chunk;
    while (fd >= 0) {
        chunk.clear();
        const ProcessHost::Read read = host.read(fd, chunk);
        if (!chunk.empty())
            take(std::string_view(chunk));
        if (read == ProcessHost::Read::Some)
            continue;
        if (read == ProcessHost::Read::Ended) {
            host.close(fd);
            fd = -1;
        }
        return;
    }
}

void Close(int& fd) {
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// The last `limit` bytes of a file, from a line's start.
std::string Tail(const std::string& path, std::size_t limit) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
        return {};
    const std::streamoff size = in.tellg();
    const std::streamoff from = std::max<std::streamoff>(0, size - static_cast<std::streamoff>(limit));
    in.seekg(from);
    std::string text(static_cast<std::size_t>(size - from), '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    if (from > 0)
        text.erase(0, text.find('\n') + 1);
    return text;
}

int OpenForWriting(const std::string& path, int more) {
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | more, 0644);
}

} // namespace

ScenarioJob::ScenarioJob(ScenarioRun run, const JobSettings& settings, RunFiles files,
                         ProcessHost& host)
    : run_(std::move(run)), settings_(settings), files_(std::move(files)), host_(host),
      serverEnding_(host, kServerGrace, kGiveUp), botEnding_(host, kBotGrace, kGiveUp) {}

ScenarioJob::~ScenarioJob() {
    closeAll();
}

void ScenarioJob::closeAll() {
    for (int* fd : {&serverOut_, &records_, &botErr_}) {
        host_.close(*fd);
        *fd = -1;
    }
    for (int* fd : {&log_, &botOut_})
        Close(*fd);
}

void ScenarioJob::start() {
    started_ = host_.now();
    // A scenario that makes no check has failed before it starts.
    for (ScriptFinding& finding :
         ReviewScriptFiles({run_.scenario.file}, run_.scenario.directory).findings)
        if (!finding.warning || finding.noCheck) {
            finding.warning = false;
            facts_.checkErrors.push_back(std::move(finding));
        }
    if (!facts_.checkErrors.empty()) {
        finish();
        return;
    }
    log_ = OpenForWriting(files_.log, 0);
    // The server appends to its transcript and makes it when missing: it
    // begins empty, for this run alone.
    ::unlink(files_.transcript.c_str());
    if (!settings_.bot.empty())
        botOut_ = OpenForWriting(files_.bot, O_APPEND);
    if (log_ < 0 || (!settings_.bot.empty() && botOut_ < 0)) {
        facts_.serverTrouble = "cannot write " + (log_ < 0 ? files_.log : files_.bot) + ": " +
                               std::strerror(errno);
        finish();
        return;
    }
    startServer();
}

void ScenarioJob::startServer() {
    int writeEnd = -1;
    int recordsEnd = -1;
    if (!host_.openPipe(serverOut_, writeEnd) || !host_.openPipe(records_, recordsEnd)) {
        facts_.serverTrouble = std::string("cannot start the server: ") + std::strerror(errno);
        host_.close(writeEnd);
        finish();
        return;
    }
    SpawnRequest request;
    request.argv = {"--headless"};
    // A bot the suite starts is on this host; one the user runs may not be.
    if (settings_.port == 0)
        request.argv.insert(request.argv.end(), {"--bind", kHost});
    request.argv.insert(request.argv.end(),
                        {"--port", std::to_string(settings_.port), "--deadline",
                         std::to_string(settings_.deadlineSeconds), "--scenario",
                         run_.scenario.file, "--events", "-", "--transcript",
                         files_.transcript});
    request.argv.insert(request.argv.end(), settings_.serverOptions.begin(),
                        settings_.serverOptions.end());
    request.directory = run_.scenario.directory;
    request.output = writeEnd;
    request.errors = writeEnd;
    request.extra = recordsEnd;
    request.ownGroup = true;
    std::string error;
    server_ = host_.startCall(request, [&] { return settings_.serve(request.argv); }, error);
    host_.close(writeEnd);
    host_.close(recordsEnd);
    if (server_ < 0) {
        facts_.serverTrouble = "cannot start the server: " + error;
        finish();
        return;
    }
    serverRunning_ = true;
    serverEnding_.aim(server_, true);
    if (settings_.port == 0) {
        phase_ = Phase::Listening;
        serverDue_ = host_.now() + kListenWait;
    } else {
        phase_ = Phase::Running;
        serverDue_ = started_ + std::chrono::seconds(settings_.deadlineSeconds) + kPastDeadline;
    }
}

void ScenarioJob::startBot() {
    if (settings_.bot.empty())
        return;
    const std::string port = std::to_string(port_);
    int writeEnd = -1;
    if (!host_.openPipe(botErr_, writeEnd)) {
        facts_.botUnstartable = true;
        facts_.botTrouble = std::strerror(errno);
        return;
    }
    SpawnRequest request;
    request.argv = {"/bin/sh", "-c",
                    Replaced(Replaced(settings_.bot, "{host}", kHost), "{port}", port)};
    request.environment = {std::string("ROBOTENV_HOST=") + kHost, "ROBOTENV_PORT=" + port,
                           "ROBOTENV_SCENARIO=" + run_.scenario.name};
    request.output = botOut_;
    request.errors = writeEnd;
    request.ownGroup = true;
    std::string error;
    bot_ = host_.start(request, error);
    host_.close(writeEnd);
    if (bot_ < 0) {
        facts_.botUnstartable = true;
        facts_.botTrouble = error;
        return;
    }
    botShellRunning_ = true;
    botEnding_.aim(bot_, true);
}

void ScenarioJob::watch(std::vector<pollfd>& fds) const {
    for (int fd : {serverOut_, records_, botErr_})
        if (fd >= 0)
            fds.push_back({fd, POLLIN, 0});
}

void ScenarioJob::polled(const pollfd& fd) {
    if (fd.revents == 0)
        return;
    if (fd.fd == serverOut_)
        serverOutput();
    else if (fd.fd == records_)
        serverRecords();
    else if (fd.fd == botErr_)
        botErrors();
}

void ScenarioJob::serverOutput() {
    Drain(host_, serverOut_, [&](std::string_view chunk) {
        WriteAll(log_, chunk.data(), chunk.size());
        for (std::size_t lf; (lf = chunk.find('\n')) != std::string_view::npos;) {
            partialLine_.append(chunk.substr(0, lf));
            serverLine(partialLine_);
            partialLine_.clear();
            chunk.remove_prefix(lf + 1);
        }
        // A line is kept up to the length a log line has at most.
        partialLine_.append(chunk.substr(0, 4096 - std::min<std::size_t>(4096, partialLine_.size())));
    });
}

// The log is for the user to read: its last lines are shown, never read.
void ScenarioJob::serverLine(std::string_view line) {
    if (phase_ == Phase::Replacing)
        return;
    lastLines_.emplace_back(line);
    if (lastLines_.size() > kLastLogLines)
        lastLines_.pop_front();
}

void ScenarioJob::serverRecords() {
    Drain(host_, records_, [&](std::string_view chunk) {
        for (std::size_t lf; (lf = chunk.find('\n')) != std::string_view::npos;) {
            partialRecord_.append(chunk.substr(0, lf));
            serverRecord(partialRecord_);
            partialRecord_.clear();
            chunk.remove_prefix(lf + 1);
        }
        partialRecord_.append(
            chunk.substr(0, kLongestRecord - std::min(kLongestRecord, partialRecord_.size())));
    });
}

void ScenarioJob::serverRecord(std::string_view line) {
    if (phase_ == Phase::Replacing)
        return;
    const std::optional<RunRecord> record = ParseRecordLine(line);
    if (!record)
        return;
    tally_.take(*record);
    if (const auto* listening = std::get_if<ListeningRecord>(&*record);
        listening != nullptr && phase_ == Phase::Listening)
        serverListens(listening->port);
}

void ScenarioJob::serverListens(int port) {
    // The bot of a run that has not ended yet may still connect to the port
    // it was given, which the system can hand out again once that run's
    // server has gone: a server on it is no server of this run's own.
    if (settings_.portInUse && settings_.portInUse(port)) {
        phase_ = Phase::Replacing;
        serverDue_ = Clock::time_point::max();
        serverEnding_.kill(host_.now());
        return;
    }
    port_ = port;
    phase_ = Phase::Running;
    serverDue_ = started_ + std::chrono::seconds(settings_.deadlineSeconds) + kPastDeadline;
    startBot();
}

void ScenarioJob::botErrors() {
    Drain(host_, botErr_, [&](std::string_view chunk) {
        WriteAll(botOut_, chunk.data(), chunk.size());
        std::string& kept = facts_.botStderr;
        kept.append(chunk);
        if (kept.size() > kKeptStderr)
            kept.erase(0, kept.size() - kKeptStderr);
    });
}

void ScenarioJob::ended(const std::vector<ChildEnd>& children) {
    // The bot first: when both ended, the bot's end is its own, not the one
    // the server's end brings it.
    for (const ChildEnd& child : children)
        if (child.pid == bot_ && botShellRunning_)
            botEnded(child.status);
    for (const ChildEnd& child : children)
        if (child.pid == server_ && serverRunning_)
            serverEnded(child.status);
}

void ScenarioJob::serverEnded(std::optional<int> status) {
    serverRunning_ = false;
    serverOutput();
    serverRecords();
    serverEnding_.ended();
    serverDue_ = Clock::time_point::max();
    if (phase_ == Phase::Replacing) {
        if (cutShort_) {
            facts_.serverTrouble = "cut short before its server listened";
            finish();
            return;
        }
        if (replacements_ < kMaxReplacements) {
            replaceServer();
            return;
        }
        facts_.serverTrouble = "the system gave the server a port of another run still under "
                               "way, " + std::to_string(kMaxReplacements) + " times";
    }
    facts_.serverStatus = status;
    if (bot_ < 0) {
        finish();
        return;
    }
    phase_ = Phase::EndingBot;
    botDue_ = botShellRunning_ && !EndedWithTheScenario(tally_) ? host_.now() + kSelfEndWait
                                                                : host_.now();
    tick();
}

void ScenarioJob::replaceServer() {
    ++replacements_;
    for (int* fd : {&serverOut_, &records_}) {
        host_.close(*fd);
        *fd = -1;
    }
    partialLine_.clear();
    partialRecord_.clear();
    lastLines_.clear();
    tally_ = RunTally();
    // Nothing of the server that was replaced stays in the run's files.
    if (::ftruncate(log_, 0) == 0)
        ::lseek(log_, 0, SEEK_SET);
    ::unlink(files_.transcript.c_str());
    startServer();
}

void ScenarioJob::botEnded(int status) {
    botShellRunning_ = false;
    botErrors();
    // The verdict comes out before the bot's connection ends: a bot that
    // ends because the scenario did finds it in the log, its connection open
    // up to it. A bot whose connection had ended before, or that never had
    // one, ended by itself.
    if (serverRunning_) {
        serverOutput();
        serverRecords();
    }
    if (!botEnding_.begun() && !EndedWithTheScenario(tally_)) {
        facts_.botEarlyEnd = status;
        facts_.botUnstartable = ShellCouldNotRun(status);
    }
    finishIfOver();
    tick();
}

void ScenarioJob::endIfNoBotCanCome(Clock::time_point now) {
    if (phase_ != Phase::Running || botShellRunning_ || bot_ < 0 || tally_.hadLogin() ||
        cutShort_)
        return;
    if (botGoneAt_ == Clock::time_point::max()) {
        if (host_.groupAlive(bot_))
            return;
        // A connection it made as it ended may still be on its way to the
        // server, its login with it: that has a moment to show.
        botGoneAt_ = now + kSelfEndWait;
    }
    // A connection still open is read to its end, its login with it.
    if (now < botGoneAt_ || tally_.connected())
        return;
    facts_.botLeftBeforeLogin = true;
    cutShort();
}

void ScenarioJob::cutShort() {
    cutShort_ = true;
    if (!serverRunning_)
        return;
    serverDue_ = Clock::time_point::max();
    serverEnding_.terminate(host_.now());
}

void ScenarioJob::tick() {
    if (phase_ == Phase::Done)
        return;
    const Clock::time_point now = host_.now();
    if (now >= serverDue_) {
        facts_.serverTrouble =
            phase_ == Phase::Listening
                ? "the server did not say where it listens within 10 s"
                : "the server still ran 10 s after its deadline of " +
                      std::to_string(settings_.deadlineSeconds) + " s";
        serverDue_ = Clock::time_point::max();
        serverEnding_.terminate(now);
    }
    if (serverEnding_.tick(now)) {
        // A server that a SIGKILL does not end is left behind.
        facts_.serverTrouble += (facts_.serverTrouble.empty() ? "" : "; ") +
                                std::string("the server did not end, even killed");
        serverEnded(std::nullopt);
        return;
    }
    endIfNoBotCanCome(now);
    if (phase_ != Phase::EndingBot)
        return;
    finishIfOver();
    if (phase_ == Phase::Done)
        return;
    if (now >= botDue_) {
        botDue_ = Clock::time_point::max();
        botEnding_.terminate(now);
    }
    if (botEnding_.tick(now)) {
        finish();
        return;
    }
    finishIfOver();
}

ScenarioJob::Clock::time_point ScenarioJob::nextTick() const {
    Clock::time_point next =
        std::min({serverDue_, serverEnding_.next(), botDue_, botEnding_.next()});
    // While a bot that ended may have left processes of its group, they are
    // looked for; once they are gone, the server's log is waited for.
    const bool botEnded = phase_ == Phase::Running && !botShellRunning_ && bot_ >= 0 &&
                          !tally_.hadLogin() && !cutShort_;
    if (phase_ == Phase::EndingBot || (botEnded && botGoneAt_ == Clock::time_point::max()))
        next = std::min(next, host_.now() + kGroupLook);
    else if (botEnded && !tally_.connected())
        next = std::min(next, botGoneAt_);
    return next;
}

void ScenarioJob::finishIfOver() {
    if (phase_ == Phase::EndingBot && !botShellRunning_ && !host_.groupAlive(bot_))
        finish();
}

void ScenarioJob::finish() {
    if (serverOut_ >= 0)
        serverOutput();
    if (records_ >= 0)
        serverRecords();
    if (botErr_ >= 0)
        botErrors();
    closeAll();
    facts_.seconds = std::chrono::duration<double>(host_.now() - started_).count();
    serverDue_ = botDue_ = Clock::time_point::max();
    serverEnding_.ended();
    botEnding_.ended();
    phase_ = Phase::Done;
}

RunFacts ScenarioJob::facts() {
    RunFacts facts = facts_;
    facts.scenario = run_.scenario;
    facts.name = run_.name;
    facts.serverLastLines.assign(lastLines_.begin(), lastLines_.end());
    facts.records = tally_;
    if (facts.checkErrors.empty() && facts.botLeftBeforeLogin)
        facts.botOutput = Tail(files_.bot, kBotOutputTail);
    return facts;
}

} // namespace robotenv
