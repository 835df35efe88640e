/*
 * Runs the plan's ScenarioJobs in a single poll loop. Each pass starts jobs up to plan.jobs and
 * judges and drops the jobs that are done. It then polls the signal descriptor and every job's
 * descriptors until the earliest job tick or one second has passed. Afterwards it hands the
 * signals, the reaped children, the poll results and a tick back to the jobs. Outcomes and kept
 * files are stored by each run's index in the plan, so the result follows plan order whatever
 * order the runs end in. The stop lambda records why the suite stops and decides whether the jobs
 * still running are cut short.
 */
#include "app/suite/suite_run.h"

#include "platform/process_host.h"
#include "platform/signal_descriptor.h"

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <memory>

namespace robotenv {

namespace {

using Clock = ProcessHost::Clock;
using namespace std::chrono_literals;

// The progress line is redrawn at most this often, and at least.
constexpr auto kProgressEvery = 200ms;
// The poll never sleeps past this, so while runs are under way progress is redrawn at least once a
// second.
constexpr auto kProgressAtLeast = 1s;
// How long a process that left its group has to end on SIGTERM.
constexpr auto kLeftGrace = 2s;

// The index is the run's place in plan.runs; its outcome and kept files go into that slot of the
// result.
struct Active {
    std::size_t index;
    std::unique_ptr<ScenarioJob> job;
    // Cut short as -x stopped the suite: what it failed is skipped.
    bool stoppedAtFailure = false;
};

constexpr const char* kStoppedAtFailure = "stopped at the first failure (-x)";

// Only files that exist are listed; an error from exists counts as the file not existing, since
// the error_code form returns false.
std::vector<std::string> Existing(const RunFiles& files) {
    std::vector<std::string> existing;
    std::error_code ec;
    for (const std::string* file : {&files.log, &files.transcript, &files.bot})
        if (std::filesystem::exists(*file, ec))
            existing.push_back(*file);
    return existing;
}

} // namespace

SuiteResult RunSuite(const SuitePlan& plan, Artifacts& artifacts, SuiteOutput& output) {
    // SIGCHLD is taken only to wake the poll when a child ends; further down, only the other two
    // signals stop the suite.
    SignalDescriptor signals{SIGINT, SIGTERM, SIGCHLD};
    AdoptOrphans();
    SystemProcessHost host;
    const Clock::time_point began = host.now();
    SuiteResult result;
    result.outcomes.resize(plan.runs.size());
    result.kept.resize(plan.runs.size());
    result.counts.total = static_cast<int>(plan.runs.size());
    std::vector<Active> active;
    std::size_t next = 0;
    JobSettings settings = plan.settings;
    // A port counts as in use only while a job holding it is not done; the lambda holds a
    // reference to active, so it sees the current list.
    settings.portInUse = [&active](int port) {
        return std::any_of(active.begin(), active.end(), [port](const Active& a) {
            return !a.job->done() && a.job->port() == port;
        });
    };
    Clock::time_point progressAt = began;

    // -x lets the runs under way finish, unless another fails too; any other
    // stop cuts them short at once.
    const auto stop = [&](SuiteStop why) {
        // Trace: the first -x failure moves stop from None to Failure and returns without cutting
        // anything. A second failure finds again true, marks every active job and cuts it short. A
        // signal or an unstartable bot replaces None or Failure and cuts everything short at once.
        // Once stop is Signal or BotUnstartable, later calls return here.
        const bool again = result.stop == SuiteStop::Failure && why == SuiteStop::Failure;
        if (result.stop != SuiteStop::None && result.stop != SuiteStop::Failure)
            return;
        if (result.stop == SuiteStop::None || why != SuiteStop::Failure)
            result.stop = why;
        if (why == SuiteStop::Failure && !again)
            return;
        for (Active& a : active) {
            a.stoppedAtFailure = a.stoppedAtFailure || again;
            a.job->cutShort();
        }
    };

    for (;;) {
        Clock::time_point now = host.now();
        // No run starts once any stop is recorded, including the first -x failure.
        while (result.stop == SuiteStop::None && active.size() < static_cast<std::size_t>(plan.jobs) &&
               next < plan.runs.size()) {
            const ScenarioRun& run = plan.runs[next];
            auto job = std::make_unique<ScenarioJob>(
                run, settings, artifacts.filesFor(run.scenario.name, run.round, run.rounds), host);
            job->start();
            active.push_back({next++, std::move(job)});
        }
        for (auto it = active.begin(); it != active.end();) {
            ScenarioJob& job = *it->job;
            if (!job.done()) {
                ++it;
                continue;
            }
            Outcome outcome = JudgeRun(job.facts());
            // A job cut short by a second -x failure has its failures turned into skips, so it is
            // counted as skipped below.
            if (it->stoppedAtFailure)
                SkipFailures(outcome, kStoppedAtFailure);
            const bool skipped = !outcome.skipped.empty();
            artifacts.judged(job.files(), outcome.passed);
            // Skipped wins over passed and failed, so each run adds to exactly one of the three
            // counts.
            ++(skipped ? result.counts.skipped
                       : outcome.passed ? result.counts.passed : result.counts.failed);
            output.ended(outcome);
            const bool passed = outcome.passed;
            const bool unstartable = job.botUnstartable();
            // A passed run keeps no files in this list; a failed or skipped one lists those of its
            // log, transcript and bot files that exist.
            result.kept[it->index] = passed ? std::vector<std::string>{} : Existing(job.files());
            result.outcomes[it->index] = std::move(outcome);
            it = active.erase(it);
            // Stop is called only after the finished job has been erased, so it is never cut short
            // itself.
            if (unstartable)
                stop(SuiteStop::BotUnstartable);
            else if (!passed && !skipped && plan.stopAtFirstFailure)
                stop(SuiteStop::Failure);
        }
        // The loop ends once nothing runs and either every run has started or a stop is recorded.
        if (active.empty() && (next == plan.runs.size() || result.stop != SuiteStop::None))
            break;
        if (active.empty())
            continue;

        // Slot 0 is the signal descriptor. firstFd[k] records where job k's descriptors begin,
        // because watch appends a varying number of them.
        std::vector<pollfd> fds = {{signals.fd(), POLLIN, 0}};
        std::vector<std::size_t> firstFd;
        Clock::time_point wake = now + kProgressAtLeast;
        for (const Active& a : active) {
            firstFd.push_back(fds.size());
            a.job->watch(fds);
            wake = std::min(wake, a.job->nextTick());
        }
        result.counts.running = static_cast<int>(active.size());
        if (now >= progressAt) {
            output.progress(result.counts, std::chrono::duration<double>(now - began).count());
            progressAt = now + kProgressEvery;
        }
        // Rounded up to whole milliseconds, so the poll does not wake just before a tick: 1.2 ms
        // left becomes a 2 ms wait. A tick already due gives a zero wait.
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(std::max(wake - now, Clock::duration::zero()));
        ::poll(fds.data(), fds.size(), static_cast<int>(wait.count()));

        for (int signal : signals.take()) {
            if (signal != SIGCHLD) {
                // Only the first stopping signal is kept.
                result.signal = result.signal != 0 ? result.signal : signal;
                stop(SuiteStop::Signal);
            }
        }
        // Children are reaped once per pass, and every job is given the same list to find its own
        // among.
        const std::vector<ChildEnd> children = host.reap();
        for (Active& a : active)
            a.job->ended(children);
        for (std::size_t k = 0; k < active.size(); ++k) {
            // Job k's descriptors run up to where job k+1's begin; the last job's run to the end
            // of fds.
            const std::size_t end = k + 1 < active.size() ? firstFd[k + 1] : fds.size();
            for (std::size_t i = firstFd[k]; i < end; ++i)
                active[k].job->polled(fds[i]);
        }
        for (Active& a : active) {
            a.job->tick();
            if (a.job->botUnstartable())
                stop(SuiteStop::BotUnstartable);
        }
    }
    result.counts.running = 0;
    result.leftOver = EndDescendants(kLeftGrace);
    // next is the number of runs started, so notRun counts the runs never started.
    result.notRun = static_cast<int>(plan.runs.size() - next);
    // Only a -x stop gives the unstarted runs skipped outcomes; any other stop leaves their slots
    // empty.
    if (result.stop == SuiteStop::Failure)
        for (std::size_t i = next; i < plan.runs.size(); ++i) {
            result.outcomes[i] = SkippedRun(plan.runs[i].scenario, plan.runs[i].name,
                                            kStoppedAtFailure);
            ++result.counts.skipped;
        }
    return result;
}

} // namespace robotenv
