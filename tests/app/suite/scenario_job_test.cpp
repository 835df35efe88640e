// A scenario's run through every phase, on processes and a clock of the
// test's own: what the job starts, which signals it sends when, and what it
// makes of the ends it is told of.
#include "app/suite/scenario_job.h"

#include "commands/script/script_dir.h"
#include "core/format.h"

#include <gtest/gtest.h>

#include <csignal>
#include <map>
#include <memory>
#include <set>

namespace robotenv {
namespace {

using namespace std::chrono_literals;
using Lines = std::vector<std::string>;

// Wait statuses as the system reports them: an exit code sits in the second byte, so 3 << 8 is an
// exit with code 3, and a bare signal number is a death by that signal.
constexpr int kExited0 = 0;
constexpr int kExited3 = 3 << 8;
constexpr int kKilled = SIGKILL;

// Children that never run: the test says what they write and when they end.
class FakeHost : public ProcessHost {
  public:
    // What a start asked for, kept so tests can look at its arguments, pipes and group; call tells
    // startCall, which the server is started with, from start.
    struct Child {
        SpawnRequest request;
        bool call = false;
    };

    // Neither start fails or runs anything: both record the request, and the function startCall is
    // given is never called.
    pid_t start(const SpawnRequest& request, std::string& error) override {
        return begin(request, false, error);
    }
    pid_t startCall(const SpawnRequest& request, const std::function<int()>&,
                    std::string& error) override {
        return begin(request, true, error);
    }
    // Logs each signal as time since kStart, its name and its target, e.g. a SIGTERM to group 101
    // after 1.5 s reads "1500 ms: TERM group 101"; nothing is delivered.
    void signal(pid_t pid, int signal, bool group) override {
        signals.push_back(std::to_string(msSinceStart()) + " ms: " +
                          (signal == SIGTERM ? "TERM" : signal == SIGKILL ? "KILL" : "?") + " " +
                          (group ? "group " : "") + std::to_string(pid));
    }
    // A group counts as alive from the start of a child in its own group until the test erases it,
    // so a shell may end while its group lives on.
    bool groupAlive(pid_t group) override { return liveGroups.count(group) > 0; }
    // Hands out descriptors from 1000 in pairs, the first pipe getting 1000 to read and 1001 to
    // write, and remembers each write end's reader so write() lands on the right one.
    bool openPipe(int& readEnd, int& writeEnd) override {
        readEnd = nextFd_++;
        writeEnd = nextFd_++;
        readerOf_[writeEnd] = readEnd;
        return true;
    }
    // Gives all held text at once; only when none is left does a hung-up pipe report its end, so
    // text written before hangUp is read first.
    Read read(int fd, std::string& into) override {
        std::string& held = held_[fd];
        if (!held.empty()) {
            into += held;
            held.clear();
            return Read::Some;
        }
        return hungUp_.count(fd) > 0 ? Read::Ended : Read::Nothing;
    }
    void close(int) override {}
    // Ends are never reaped here: tests tell the job of each end through ended(), and closing a
    // descriptor changes nothing.
    std::vector<ChildEnd> reap() override { return {}; }
    Clock::time_point now() const override { return clock; }

    // What a child writes on the descriptor it was given.
    void write(int writeEnd, const std::string& text) { held_[readerOf_.at(writeEnd)] += text; }
    void hangUp(int writeEnd) { hungUp_.insert(readerOf_.at(writeEnd)); }
    long msSinceStart() const {
        return static_cast<long>(
            std::chrono::duration_cast<std::chrono::milliseconds>(clock - kStart).count());
    }

    // A fixed start for the fake clock, from which every time a test names is reckoned.
    static constexpr Clock::time_point kStart = Clock::time_point(1000h);
    Clock::time_point clock = kStart;
    std::map<pid_t, Child> children;
    std::vector<std::string> signals;
    std::set<pid_t> liveGroups;

  private:
    // Pids go up from 100 in start order, so the first server is 100, its bot 101 and any later
    // start the next; a child in its own group starts with its group alive.
    pid_t begin(const SpawnRequest& request, bool call, std::string&) {
        const pid_t pid = nextPid_++;
        children[pid] = {request, call};
        if (request.ownGroup)
            liveGroups.insert(pid);
        return pid;
    }

    pid_t nextPid_ = 100;
    int nextFd_ = 1000;
    std::map<int, int> readerOf_;
    std::map<int, std::string> held_;
    std::set<int> hungUp_;
};

constexpr pid_t kServer = 100;
constexpr pid_t kBot = 101;
constexpr const char* kListening = "Listening on 127.0.0.1:40001\n";
constexpr const char* kLoggedIn = "Connection from [127.0.0.1]\n";
constexpr const char* kVerdict = "Scenario finished: 1 checks, 1 passed, 0 failed, 0 script errors\n";

// One job on a fake host, played as the suite's loop plays it.
struct Rig {
    test::ScriptDir dir;
    FakeHost host;
    JobSettings settings;
    std::set<int> portsInUse;
    std::unique_ptr<ScenarioJob> job;

    // The job starts within the constructor, so by its end a valid scenario has its server spawned
    // and an invalid one is already done with no child.
    explicit Rig(const std::string& scenario = "/awaitlogin 1000\n/quit\n") {
        dir.write("s.txt", scenario);
        settings.bot = "bot {host} {port}";
        settings.deadlineSeconds = 60;
        settings.portInUse = [this](int port) { return portsInUse.count(port) > 0; };
        job = std::make_unique<ScenarioJob>(
            ScenarioRun{{"s.txt", dir.path.string(), "s.txt"}, "s.txt"}, settings,
            RunFiles{dir / "log", dir / "transcript", dir / "bot"}, host);
        job->start();
    }

    // What child `pid` writes on its standard output, read as poll() finds it;
    // a server gives the record of each line it logs that has one, as a
    // server does.
    void says(pid_t pid, const std::string& text) {
        // A child with no record channel has extra below zero and gets only its output; one with a
        // channel gets the records of its lines after the text, and the job then reads both as on
        // a poll.
        const SpawnRequest& request = host.children.at(pid).request;
        host.write(request.output, text);
        if (request.extra >= 0)
            for (std::string_view line : SplitLines(text))
                if (const std::optional<RunRecord> record = RecordOfLogLine(line))
                    host.write(request.extra, RecordLine(*record) + "\n");
        polled();
    }
    static std::optional<RunRecord> RecordOfLogLine(std::string_view line) {
        if (line.starts_with("Listening on 127.0.0.1:"))
            return ListeningRecord{"127.0.0.1", std::stoi(std::string(line.substr(23)))};
        if (line == "Connection from [127.0.0.1]")
            return ConnectionRecord{"127.0.0.1"};
        if (line.find(" logging in as ") != std::string_view::npos)
            return LoginRecord{"bot"};
        if (line.starts_with("Connection from 127.0.0.1 closed: "))
            return ConnectionEndRecord{"the bot disconnected"};
        if (line.starts_with("Scenario finished: "))
            return VerdictRecord{1, 1, 0, 0, "/quit", ""};
        return std::nullopt;
    }
    // Marks every descriptor the job asks to watch as readable and hands each back; one with
    // nothing held reads as Nothing, so marking all of them changes nothing for those.
    void polled() {
        std::vector<pollfd> fds;
        job->watch(fds);
        for (pollfd& fd : fds) {
            fd.revents = POLLIN;
            job->polled(fd);
        }
    }
    // The group is erased before the job hears of the end, so the job finds nothing left of the
    // child; calling ended() alone, as some tests do, leaves the group alive.
    void ends(pid_t pid, int status) {
        host.liveGroups.erase(pid);
        job->ended({{pid, status}});
    }
    // The loop's turns up to `ms` after the start, each at the moment the job
    // asked to be woken.
    void playUntil(long ms) {
        // Jumps the clock to each wake-up the job asks for, never backwards, until the job is done
        // or its next wake-up lies past ms. The clock then rests at ms, e.g. playUntil(4000) ends
        // at 4000 ms.
        const auto until = FakeHost::kStart + std::chrono::milliseconds(ms);
        while (!job->done()) {
            const auto next = job->nextTick();
            if (next > until)
                break;
            host.clock = std::max(host.clock, next);
            job->tick();
        }
        host.clock = std::max(host.clock, until);
    }
    // A server run to its verdict with a bot logged in to the end.
    void runToVerdict() {
        // The listening line, the connection line, then the verdict, each read on a poll of its
        // own.
        says(kServer, kListening);
        says(kServer, kLoggedIn);
        says(kServer, kVerdict);
    }
    std::string log() const {
        std::ifstream in(dir / "log");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

TEST(ScenarioJob, RunsItsServerThenItsBotAndEndsTheBotsGroupWithTheServer) {
    Rig rig;
    ASSERT_EQ(rig.host.children.size(), 1u);
    const FakeHost::Child& server = rig.host.children.at(kServer);
    EXPECT_TRUE(server.call);
    EXPECT_EQ(server.request.directory, rig.dir.path.string());
    EXPECT_EQ(Lines(server.request.argv.begin(), server.request.argv.begin() + 5),
              (Lines{"--headless", "--bind", "127.0.0.1", "--port", "0"}));

    rig.says(kServer, kListening);
    ASSERT_EQ(rig.host.children.size(), 2u) << "the bot starts once the server listens";
    const FakeHost::Child& bot = rig.host.children.at(kBot);
    // The {host} and {port} of the bot setting are filled from the listening line, and the whole
    // runs under /bin/sh in a group of its own.
    EXPECT_EQ(bot.request.argv, (Lines{"/bin/sh", "-c", "bot 127.0.0.1 40001"}));
    EXPECT_TRUE(bot.request.ownGroup);
    EXPECT_NE(std::find(bot.request.environment.begin(), bot.request.environment.end(),
                        "ROBOTENV_PORT=40001"),
              bot.request.environment.end());
    EXPECT_EQ(rig.job->port(), 40001);

    rig.says(kServer, std::string(kLoggedIn) + kVerdict);
    // The run's 1.5 seconds are these 1500 ms between the job's start and the server's end.
    rig.host.clock += 1500ms;
    rig.ends(kServer, kExited0);
    EXPECT_EQ(rig.host.signals, Lines{"1500 ms: TERM group 101"})
        << "a bot connected at the verdict is ended at once";
    rig.ends(kBot, kExited0);
    EXPECT_TRUE(rig.job->done());
    const RunFacts facts = rig.job->facts();
    EXPECT_EQ(facts.serverStatus, kExited0);
    EXPECT_FALSE(facts.botEarlyEnd) << "its end was the one the scenario's end brought";
    EXPECT_EQ(facts.serverTrouble, "");
    EXPECT_DOUBLE_EQ(facts.seconds, 1.5);
    EXPECT_EQ(rig.log(), std::string(kListening) + kLoggedIn + kVerdict);
}

// Each process that will not end, and what ending it takes; times from the
// job's start.
TEST(ScenarioJob, WhatDoesNotEndGetsSIGTERMThenSIGKILLThenIsGivenUpOn) {
    struct Case {
        const char* name;
        std::function<void(Rig&)> before;
        Lines signals;
        std::string trouble;
    };
    // Times follow from the job's waits: 10 s to say where it listens and 10 s past the 60 s
    // deadline, then 5 s from TERM to KILL and 5 s more before the server is given up. Its bot
    // then waits 200 ms for TERM and 2 s more for KILL, e.g. 75000 + 5000 + 200 = 80200.
    const Case cases[] = {
        {"a server that never says where it listens",
         [](Rig&) {},
         {"10000 ms: TERM group 100", "15000 ms: KILL group 100"},
         "the server did not say where it listens within 10 s; the server did not end, even "
         "killed"},
        {"a server that outlives its deadline",
         [](Rig& rig) { rig.says(kServer, kListening); },
         {"70000 ms: TERM group 100", "75000 ms: KILL group 100", "80200 ms: TERM group 101",
          "82200 ms: KILL group 101"},
         "the server still ran 10 s after its deadline of 60 s; the server did not end, even "
         "killed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        c.before(rig);
        rig.playUntil(200000);
        EXPECT_EQ(rig.host.signals, c.signals);
        EXPECT_TRUE(rig.job->done());
        const RunFacts facts = rig.job->facts();
        EXPECT_EQ(facts.serverTrouble, c.trouble);
        EXPECT_FALSE(facts.serverStatus) << "no end was seen";
    }
}

TEST(ScenarioJob, AServerThatEndsOnSIGTERMGetsNoSIGKILL) {
    Rig rig;
    rig.says(kServer, kListening);
    rig.host.clock += 3s;
    // cutShort sends TERM to the server's group at once, at 3000 ms.
    rig.job->cutShort();
    rig.playUntil(4000);
    // Exit code 3 ends the server at 4000 ms, before KILL would fall due 5 s after TERM; the bot's
    // TERM comes 200 ms later.
    rig.ends(kServer, kExited3);
    rig.playUntil(5000);
    // The bot's connection had not ended: it is waited for a moment, as it
    // may be ending by itself, then its group is ended.
    EXPECT_EQ(rig.host.signals, (Lines{"3000 ms: TERM group 100", "4200 ms: TERM group 101"}));
    rig.ends(kBot, kExited0);
    EXPECT_TRUE(rig.job->done());
    EXPECT_EQ(rig.job->facts().serverStatus, kExited3);
}

TEST(ScenarioJob, ABotThatIgnoresSIGTERMIsKilledAndOneThatOutlivesThatIsGivenUpOn) {
    for (bool outlivesKill : {false, true}) {
        SCOPED_TRACE(outlivesKill ? "outlives SIGKILL" : "ends on SIGKILL");
        Rig rig;
        rig.runToVerdict();
        // The server ends after the verdict with the bot connected, so the bot's group gets TERM
        // at once, at 0 ms.
        rig.ends(kServer, kExited0);
        // The shell ends at once; a process of its group does not.
        rig.job->ended({{kBot, kExited0}});
        rig.playUntil(1999);
        EXPECT_FALSE(rig.job->done()) << "a process of the bot's group is still there";
        rig.playUntil(2000);
        EXPECT_EQ(rig.host.signals, (Lines{"0 ms: TERM group 101", "2000 ms: KILL group 101"}));
        if (!outlivesKill)
            rig.host.liveGroups.erase(kBot);
        // A group that is gone after KILL lets the job end on its next tick; one that lives on is
        // given up 5 s after KILL, at 7000 ms, and not before.
        rig.playUntil(outlivesKill ? 6999 : 2100);
        EXPECT_EQ(rig.job->done(), !outlivesKill);
        rig.playUntil(7000);
        EXPECT_TRUE(rig.job->done());
        EXPECT_EQ(rig.host.signals, (Lines{"0 ms: TERM group 101", "2000 ms: KILL group 101"}))
            << "nothing is sent after SIGKILL";
        EXPECT_FALSE(rig.job->facts().botEarlyEnd);
    }
}

TEST(ScenarioJob, AServerOnAPortOfAnotherRunsIsKilledAndStartedAnew) {
    Rig rig;
    rig.portsInUse = {40001};
    rig.says(kServer, std::string(kListening) + "noise of the server replaced\n");
    EXPECT_EQ(rig.host.signals, Lines{"0 ms: KILL group 100"}) << "its bot may come back at any time";
    EXPECT_EQ(rig.host.children.size(), 1u) << "no bot for it";
    // Only once the killed server's end is told does the next server start, as pid 101, and the
    // bot then takes 102.
    rig.ends(kServer, kKilled);
    ASSERT_EQ(rig.host.children.size(), 2u);
    const pid_t second = kServer + 1;
    EXPECT_TRUE(rig.host.children.at(second).call);
    rig.says(second, "Listening on 127.0.0.1:40002\n");
    ASSERT_EQ(rig.host.children.size(), 3u);
    EXPECT_EQ(rig.host.children.at(second + 1).request.argv.back(), "bot 127.0.0.1 40002");
    EXPECT_EQ(rig.job->port(), 40002);
    // The log starts over with the new server, so the first one's lines, noise included, are gone.
    EXPECT_EQ(rig.log(), "Listening on 127.0.0.1:40002\n") << "nothing of the first stays";
}

TEST(ScenarioJob, APortOfAnotherRunsEveryTimeEndsTheRunAfterTenServers) {
    Rig rig;
    rig.portsInUse = {40001};
    // Eleven servers in all, pids 100 to 110, each killed for the held port; no twelfth starts,
    // and the job is done.
    for (pid_t pid = kServer; pid <= kServer + 10; ++pid) {
        ASSERT_EQ(rig.host.children.count(pid), 1u) << pid;
        rig.says(pid, kListening);
        rig.ends(pid, kKilled);
    }
    EXPECT_TRUE(rig.job->done());
    EXPECT_EQ(rig.host.children.size(), 11u);
    EXPECT_EQ(rig.job->facts().serverTrouble,
              "the system gave the server a port of another run still under way, 10 times");
}

TEST(ScenarioJob, ARunCutShortWhileItsServerIsReplacedStartsNoOther) {
    Rig rig;
    rig.portsInUse = {40001};
    rig.says(kServer, kListening);
    // Cut short between the kill and the end it brings, so that end starts no replacement.
    rig.job->cutShort();
    rig.ends(kServer, kKilled);
    EXPECT_TRUE(rig.job->done());
    EXPECT_EQ(rig.host.children.size(), 1u);
}

TEST(ScenarioJob, ABotThatEndsBeforeTheVerdictEndedByItself) {
    Rig rig;
    rig.says(kServer, std::string(kListening) + kLoggedIn +
                          "Connection from 127.0.0.1 closed: the bot disconnected\n");
    // The bot ends after its connection closed and before the verdict, so its exit status is kept
    // as an early end.
    rig.ends(kBot, kExited3);
    rig.says(kServer, kVerdict);
    rig.ends(kServer, kExited0);
    EXPECT_TRUE(rig.job->done());
    EXPECT_EQ(rig.host.signals, Lines{}) << "its group is gone: nothing to end";
    const RunFacts facts = rig.job->facts();
    EXPECT_EQ(facts.botEarlyEnd, kExited3);
    EXPECT_FALSE(facts.botUnstartable);
}

TEST(ScenarioJob, TheBotsStandardErrorIsKeptAndWrittenToItsFile) {
    Rig rig;
    rig.says(kServer, kListening);
    rig.host.write(rig.host.children.at(kBot).request.errors, "Traceback\n");
    rig.host.hangUp(rig.host.children.at(kBot).request.errors);
    rig.polled();
    // Exit code 127 is the shell's status for a command it could not run.
    rig.ends(kBot, 127 << 8);
    rig.ends(kServer, kExited0);
    const RunFacts facts = rig.job->facts();
    EXPECT_EQ(facts.botStderr, "Traceback\n");
    EXPECT_TRUE(facts.botUnstartable) << "the shell could not run the command";
}

TEST(ScenarioJob, AScenarioWithAnErrorOrNoCheckFailsWithoutAServer) {
    const struct {
        const char* scenario;
        const char* finding;
    } cases[] = {
        {"/awaitlogin 1000\n/awiat 100 pong\n/quit\n",
         "s.txt:2: unknown command \"/awiat\" (did you mean /await?)"},
        {"# nothing yet\n", "s.txt: makes no check, so it fails as a scenario"},
        {"", "s.txt: makes no check, so it fails as a scenario"},
    };
    for (const auto& c : cases) {
        // A misspelled command and a file with no check are found before any start: the job is
        // done at once and no child ever runs.
        Rig rig(c.scenario);
        EXPECT_TRUE(rig.job->done());
        EXPECT_TRUE(rig.host.children.empty());
        const RunFacts facts = rig.job->facts();
        ASSERT_EQ(facts.checkErrors.size(), 1u) << c.scenario;
        EXPECT_EQ(facts.checkErrors[0].text(), c.finding);
    }
}

// A bot that ends with no login ends its scenario, once nothing it did can
// still bring one: what the server logs after the bot's end decides.
TEST(ScenarioJob, ABotThatEndsBeforeItLoggedInEndsTheScenario) {
    const struct {
        const char* name;
        const char* before;
        const char* after;
        bool ended;
    } cases[] = {
        {"no connection", "", "", true},
        {"a connection that closes unlogged", "Connection from [127.0.0.1]\n",
         "Connection from 127.0.0.1 closed: the bot disconnected\n", true},
        {"a connection the server sees late, with a login", "",
         "Connection from [127.0.0.1]\n127.0.0.1 logging in as late...\n", false},
        {"a login before its end", "Connection from [127.0.0.1]\n127.0.0.1 logging in as b...\n",
         "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        // The bot ends 1000 ms after the start. With no login, the job waits to see what the
        // server logs; ending the scenario is a TERM to the server's group 200 ms after the bot's
        // end, at 1200 ms.
        rig.says(kServer, std::string(kListening) + c.before);
        rig.host.clock += 1s;
        rig.ends(kBot, kExited3);
        rig.playUntil(1100);
        // What the server logs after the bot's end decides: a late connection with a login keeps
        // the scenario going, an unlogged close does not.
        rig.says(kServer, c.after);
        rig.playUntil(5000);
        EXPECT_EQ(rig.host.signals, c.ended ? Lines{"1200 ms: TERM group 100"} : Lines{});
        rig.ends(kServer, kExited0);
        const RunFacts facts = rig.job->facts();
        EXPECT_EQ(facts.botLeftBeforeLogin, c.ended);
        EXPECT_EQ(facts.botEarlyEnd, kExited3);
    }
}

TEST(ScenarioJob, ABotWhoseGroupOutlivesItsShellIsNotGoneYet) {
    Rig rig;
    rig.says(kServer, kListening);
    // Only the shell has ended and its group lives on, so the job keeps waiting and sends nothing
    // up to 10000 ms.
    rig.job->ended({{kBot, kExited0}});
    rig.playUntil(10000);
    EXPECT_EQ(rig.host.signals, Lines{});
    rig.host.liveGroups.erase(kBot);
    // Once the group is gone the bot's end counts, and the first signal is a TERM to the server's
    // group, as when a bot ends with no login.
    rig.playUntil(11000);
    ASSERT_FALSE(rig.host.signals.empty());
    EXPECT_TRUE(rig.host.signals.front().ends_with("TERM group 100")) << rig.host.signals.front();
}

} // namespace
} // namespace robotenv
