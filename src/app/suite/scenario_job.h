// One run of a scenario, from its check to the end of its server and its bot,
// as a state machine over a process host: the check first; then its server,
// the robotenv program itself in a copy of this process, headless in the
// scenario's folder (Listening); once that listens, the bot, in a process
// group of its own (Running); when the server ends, the bot's group is ended
// too (EndingBot). A server that listens on a port of another run's is
// killed and started anew (Replacing). The suite's poll loop drives it:
// every wait it asks for has a deadline.
#pragma once

#include "app/suite/artifacts.h"
#include "app/suite/escalation.h"
#include "app/suite/run_outcome.h"
#include "platform/process_host.h"

#include <chrono>
#include <deque>
#include <functional>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/types.h>
#include <vector>

namespace robotenv {

struct ChildEnd;

struct JobSettings {
    // The server, given the arguments after the program's name; each runs in
    // a copy of this process, which needs no loading of the program anew.
    std::function<int(const std::vector<std::string>&)> serve;
    // The bot's command, for "sh -c"; none when empty.
    std::string bot;
    // The port the server listens on; 0 for one the system chooses.
    int port = 0;
    int deadlineSeconds = 60;
    // Options every server is given besides its own: the network's faults.
    std::vector<std::string> serverOptions;
    // Whether a port is another run's, which its bot may still connect to.
    std::function<bool(int port)> portInUse;
};

struct ScenarioRun {
    Scenario scenario;
    // The scenario's name, and which run it is when the suite repeats it.
    std::string name;
    int round = 1;
    int rounds = 1;
};

class ScenarioJob {
  public:
    using Clock = ProcessHost::Clock;

    ScenarioJob(ScenarioRun run, const JobSettings& settings, RunFiles files, ProcessHost& host);
    ~ScenarioJob();
    ScenarioJob(const ScenarioJob&) = delete;
    ScenarioJob& operator=(const ScenarioJob&) = delete;

    // Checks the scenario and starts its server; a scenario whose check
    // finds an error, or whose server cannot start, is done at once.
    void start();

    // The descriptors it reads from, for poll().
    void watch(std::vector<pollfd>& fds) const;
    // What poll() found of them.
    void polled(const pollfd& fd);
    // Children have ended, its own among them or not.
    void ended(const std::vector<ChildEnd>& children);
    // Acts on the deadlines that have come.
    void tick();
    // When tick() next has something to do.
    Clock::time_point nextTick() const;

    // Ends the scenario before its time: its server is asked to end, as a
    // signal to it would, and the bot follows.
    void cutShort();

    bool done() const { return phase_ == Phase::Done; }
    // The port its server listens on, once it does; 0 before.
    int port() const { return port_; }
    // The bot's command could not be started: no scenario can run with it.
    bool botUnstartable() const { return facts_.botUnstartable; }
    const RunFiles& files() const { return files_; }
    // Once done: what it left.
    RunFacts facts();

  private:
    enum class Phase { Listening, Replacing, Running, EndingBot, Done };

    void startServer();
    void startBot();
    void serverOutput();
    void serverLine(std::string_view line);
    // The records its server gives, as far as they have come.
    void serverRecords();
    void serverRecord(std::string_view line);
    void serverListens(int port);
    void botErrors();
    // `status` as waitpid() gives it; none for a server given up on.
    void serverEnded(std::optional<int> status);
    // Starts the server anew after one on a port of another run's.
    void replaceServer();
    void botEnded(int status);
    // The bot has ended without a login, and no connection of its is open:
    // the scenario can get no bot any more, and ends.
    void endIfNoBotCanCome(Clock::time_point now);
    void finishIfOver();
    void finish();
    void closeAll();

    ScenarioRun run_;
    const JobSettings& settings_;
    RunFiles files_;
    ProcessHost& host_;
    RunFacts facts_;
    Phase phase_ = Phase::Listening;
    Clock::time_point started_;

    pid_t server_ = -1;
    bool serverRunning_ = false;
    int serverOut_ = -1;
    int log_ = -1;
    std::string partialLine_;
    std::deque<std::string> lastLines_;
    // The server's records: what the run's result is drawn from.
    int records_ = -1;
    std::string partialRecord_;
    RunTally tally_;
    int port_ = 0;
    // Servers started anew for a port of another run's.
    int replacements_ = 0;
    bool cutShort_ = false;
    // When the server has waited too long to listen, or outlived its
    // deadline: it is ended then.
    Clock::time_point serverDue_ = Clock::time_point::max();
    Escalation serverEnding_;

    pid_t bot_ = -1;
    bool botShellRunning_ = false;
    int botErr_ = -1;
    int botOut_ = -1;
    // When the bot, ended without a login, is taken to be gone for good.
    Clock::time_point botGoneAt_ = Clock::time_point::max();
    // When the bot's group is ended, once the server has.
    Clock::time_point botDue_ = Clock::time_point::max();
    Escalation botEnding_;
};

} // namespace robotenv
