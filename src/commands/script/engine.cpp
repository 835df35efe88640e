#include "commands/script/engine.h"

#include "commands/script/runner.h"
#include "platform/owner_queue.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <list>
#include <mutex>
#include <thread>

namespace robotenv {

namespace {

struct OwnerCall {
    enum State { Pending, Running, Done };
    State state = Pending;
};

} // namespace

struct ScriptThreadSlot {
    std::thread thread;
    bool finished = false;
    // The number of the first bot line that the script's next await looks at.
    std::uint64_t cursor = 0;
    // The logins and connection ends its awaits have counted, each once.
    std::uint64_t loginsTaken = 0;
    std::uint64_t closesTaken = 0;
};

// Shared with every script thread and with the work they post, which may stay
// queued after the engine is gone.
struct ScriptEngineState {
    explicit ScriptEngineState(Context& ctx) : ctx_(ctx) {}

    // On the owning thread: runs work a script handed over, with the context,
    // unless the engine is stopping by then.
    void runHandedOver(OwnerCall& call, const ScriptThread::OwnerWork& work) {
        {
            std::lock_guard lock(mutex);
            if (stopping)
                return;
            call.state = OwnerCall::Running;
        }
        work(ctx_);
        {
            std::lock_guard lock(mutex);
            call.state = OwnerCall::Done;
        }
        wake.notify_all();
    }

    std::mutex mutex;
    std::condition_variable wake;
    // Told of every line of the bot, its logins and leaving, and of the stop.
    std::condition_variable botLineHeard;
    bool stopping = false;
    std::list<ScriptThreadSlot> threads;
    // The bot's lines that a running script may still await; the first of them
    // is line number `firstBotLine`.
    std::deque<std::string> botLines;
    std::uint64_t firstBotLine = 0;
    // Awaits of checks up to this one end at once: the owner failed them. The
    // bot's leaving fails only those that do not outlive it.
    std::uint64_t abandonedChecks = 0;
    std::uint64_t abandonedByLeaving = 0;
    // Logins so far, whether a bot is logged in now, and connection ends.
    std::uint64_t logins = 0;
    bool loggedIn = false;
    std::uint64_t closes = 0;
    // Scripts started and not yet finished. Raised only on the owning thread,
    // so the owner never reads 0 while a script it started still runs.
    std::atomic<int> running = 0;

    std::uint64_t endOfBotLines() const { return firstBotLine + botLines.size(); }

    // On the owning thread: the status bar shows how many scripts run, unless
    // the engine is stopping by then.
    void showRunning() {
        {
            std::lock_guard lock(mutex);
            if (stopping)
                return;
        }
        if (ctx_.controls.statusBar != nullptr)
            ctx_.controls.statusBar->showRunningScripts(running.load());
    }

  private:
    // The script threads share this state, but reach the context only through
    // runHandedOver, which runs on the owning thread.
    Context& ctx_;
};

namespace {

// The most bot lines held. Lines that every running script has passed are
// dropped at once, but a script that never awaits (or sleeps long) would keep
// them all; beyond this many the oldest go all the same, and an await then
// looks only at those still held. A line has at most 511 bytes, so this is
// about 2 MB at worst, and far more than any scenario waits through.
constexpr std::size_t kMaxHeldBotLines = 4096;

// Waits this long at most: longer waits are as good as forever, and the
// clock's arithmetic must not overflow.
constexpr auto kLongestWait = std::chrono::hours(24 * 365 * 50);

class EngineThread : public ScriptThread {
  public:
    EngineThread(std::shared_ptr<ScriptEngineState> state, OwnerQueue& owner,
                 ScriptThreadSlot& slot)
        : state_(std::move(state)), owner_(owner), slot_(slot) {}

    bool wait(std::chrono::milliseconds duration) override {
        std::unique_lock lock(state_->mutex);
        return !state_->wake.wait_for(lock,
                                      std::min<std::chrono::milliseconds>(duration, kLongestWait),
                                      [this] { return state_->stopping; });
    }

    bool onOwner(const OwnerWork& work) override {
        auto call = std::make_shared<OwnerCall>();
        {
            std::lock_guard lock(state_->mutex);
            if (state_->stopping)
                return false;
        }
        // `work` lives on this thread's stack: the owner runs it only while
        // this thread still waits for it, never once the engine is stopping.
        owner_.post([state = state_, call, work = &work] { state->runHandedOver(*call, *work); });
        std::unique_lock lock(state_->mutex);
        // Work the owner has begun is waited for even when stopping.
        state_->wake.wait(lock, [&] {
            return call->state == OwnerCall::Done ||
                   (state_->stopping && call->state == OwnerCall::Pending);
        });
        return call->state == OwnerCall::Done;
    }

    bool awaitBotLine(const BotLineAwait& await, std::optional<std::string>& line) override {
        const auto deadline =
            std::chrono::steady_clock::now() +
            std::min<std::chrono::milliseconds>(std::chrono::milliseconds(await.ms), kLongestWait);
        std::unique_lock lock(state_->mutex);
        ScriptEngineState& s = *state_;
        // A silence counts the lines after its begin; it takes none from the
        // awaits after it.
        const bool silence = await.kind == CheckKind::Silence;
        std::uint64_t next = silence ? await.fromLine : slot_.cursor;
        for (;;) {
            if (s.stopping)
                return false;
            // Its check has failed: nothing is taken for it any more.
            if (await.check <= s.abandonedChecks ||
                (await.check <= s.abandonedByLeaving && !OutlivesTheBot(await.kind))) {
                line.reset();
                return true;
            }
            if (await.kind == CheckKind::Login && s.loggedIn && s.logins > slot_.loginsTaken) {
                slot_.loginsTaken = s.logins;
                line.emplace();
                return true;
            }
            if (await.kind == CheckKind::Close && s.closes > slot_.closesTaken) {
                slot_.closesTaken = s.closes;
                line.emplace();
                return true;
            }
            // Lines dropped meanwhile are passed over.
            for (next = std::max(next, s.firstBotLine); next < s.endOfBotLines(); ++next) {
                const std::string& held = s.botLines[next - s.firstBotLine];
                if (AwaitMatches(await, held)) {
                    line = held;
                    if (!silence)
                        slot_.cursor = next + 1;
                    return true;
                }
            }
            if (std::chrono::steady_clock::now() >= deadline) {
                line.reset();
                return true;
            }
            s.botLineHeard.wait_until(lock, deadline);
        }
    }

  private:
    std::shared_ptr<ScriptEngineState> state_;
    OwnerQueue& owner_;
    // Touched only under the state's mutex.
    ScriptThreadSlot& slot_;
};

} // namespace

ScriptEngine::ScriptEngine(Context& ctx, OwnerQueue& owner)
    : owner_(owner), state_(std::make_shared<ScriptEngineState>(ctx)) {}

ScriptEngine::~ScriptEngine() {
    shutdown();
}

bool ScriptEngine::start(const std::string& fileName, int delaySeconds) {
    joinFinished();
    if (!startThread(fileName, delaySeconds))
        return false;
    state_->showRunning();
    return true;
}

bool ScriptEngine::startThread(const std::string& fileName, int delaySeconds) {
    std::lock_guard lock(state_->mutex);
    if (state_->stopping)
        return false;
    ScriptThreadSlot& slot = state_->threads.emplace_back();
    slot.cursor = state_->endOfBotLines();
    // The bot logged in now counts for its first await of a login; a
    // connection that ended before its start does not count.
    slot.loginsTaken = state_->logins - (state_->loggedIn ? 1 : 0);
    slot.closesTaken = state_->closes;
    ++state_->running;
    try {
        // Every thread works on its own copy of the name.
        slot.thread =
            std::thread([state = state_, &owner = owner_, name = fileName, delaySeconds, &slot] {
                EngineThread thread(state, owner, slot);
                RunScript(thread, name, delaySeconds);
                {
                    std::lock_guard lock(state->mutex);
                    slot.finished = true;
                    --state->running;
                }
                owner.post([state] { state->showRunning(); });
            });
    } catch (const std::exception&) {
        --state_->running;
        state_->threads.pop_back();
        return false;
    }
    return true;
}

void ScriptEngine::append(std::string_view line) {
    // Nobody can await this line: a script started later looks only at lines
    // after its start. A bot that talks while no script runs costs no copy, no
    // lock and wakes nobody.
    if (state_->running.load() == 0)
        return;
    {
        std::lock_guard lock(state_->mutex);
        ScriptEngineState& s = *state_;
        if (s.stopping)
            return;
        s.botLines.emplace_back(line);
        std::uint64_t keepFrom = s.endOfBotLines();
        for (const ScriptThreadSlot& slot : s.threads)
            if (!slot.finished)
                keepFrom = std::min(keepFrom, slot.cursor);
        while (s.firstBotLine < keepFrom || s.botLines.size() > kMaxHeldBotLines) {
            s.botLines.pop_front();
            ++s.firstBotLine;
        }
    }
    state_->botLineHeard.notify_all();
}

std::uint64_t ScriptEngine::nextLineNumber() {
    std::lock_guard lock(state_->mutex);
    return state_->endOfBotLines();
}

void ScriptEngine::loggedIn() {
    {
        std::lock_guard lock(state_->mutex);
        ++state_->logins;
        state_->loggedIn = true;
    }
    state_->botLineHeard.notify_all();
}

void ScriptEngine::connectionEnded() {
    {
        std::lock_guard lock(state_->mutex);
        ++state_->closes;
        state_->loggedIn = false;
    }
    state_->botLineHeard.notify_all();
}

void ScriptEngine::abandonAwaits(std::uint64_t lastCheck, bool botGone) {
    {
        std::lock_guard lock(state_->mutex);
        std::uint64_t& abandoned = botGone ? state_->abandonedByLeaving : state_->abandonedChecks;
        abandoned = std::max(abandoned, lastCheck);
    }
    state_->botLineHeard.notify_all();
}

void ScriptEngine::joinFinished() {
    std::list<ScriptThreadSlot> finished;
    {
        std::lock_guard lock(state_->mutex);
        auto& threads = state_->threads;
        for (auto it = threads.begin(); it != threads.end();) {
            auto here = it++;
            if (here->finished)
                finished.splice(finished.end(), threads, here);
        }
    }
    for (ScriptThreadSlot& slot : finished)
        slot.thread.join();
}

void ScriptEngine::shutdown() {
    std::list<ScriptThreadSlot> threads;
    {
        std::lock_guard lock(state_->mutex);
        state_->stopping = true;
        threads.swap(state_->threads);
    }
    state_->wake.notify_all();
    state_->botLineHeard.notify_all();
    for (ScriptThreadSlot& slot : threads)
        slot.thread.join();
}

} // namespace robotenv
