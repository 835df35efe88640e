#include "script/engine.h"

#include "platform/owner_queue.h"
#include "script/runner.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <list>
#include <mutex>
#include <thread>

namespace robotenv {

struct ScriptThreadSlot {
    std::thread thread;
    bool finished = false;
};

// Shared with every script thread and with the work they post, which may stay
// queued after the engine is gone.
struct ScriptEngineState {
    std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;
    std::list<ScriptThreadSlot> threads;
};

namespace {

// Waits this long at most: longer waits are as good as forever, and the
// clock's arithmetic must not overflow.
constexpr auto kLongestWait = std::chrono::hours(24 * 365 * 50);

struct OwnerCall {
    enum State { Pending, Running, Done };
    State state = Pending;
};

class EngineThread : public ScriptThread {
  public:
    EngineThread(std::shared_ptr<ScriptEngineState> state, OwnerQueue& owner)
        : state_(std::move(state)), owner_(owner) {}

    bool wait(std::chrono::milliseconds duration) override {
        std::unique_lock lock(state_->mutex);
        return !state_->wake.wait_for(lock,
                                      std::min<std::chrono::milliseconds>(duration, kLongestWait),
                                      [this] { return state_->stopping; });
    }

    bool onOwner(const std::function<void()>& work) override {
        auto call = std::make_shared<OwnerCall>();
        {
            std::lock_guard lock(state_->mutex);
            if (state_->stopping)
                return false;
        }
        // `work` lives on this thread's stack: the owner runs it only while
        // this thread still waits for it, never once the engine is stopping.
        owner_.post([state = state_, call, work = &work] {
            {
                std::lock_guard lock(state->mutex);
                if (state->stopping)
                    return;
                call->state = OwnerCall::Running;
            }
            (*work)();
            {
                std::lock_guard lock(state->mutex);
                call->state = OwnerCall::Done;
            }
            state->wake.notify_all();
        });
        std::unique_lock lock(state_->mutex);
        // Work the owner has begun is waited for even when stopping.
        state_->wake.wait(lock, [&] {
            return call->state == OwnerCall::Done ||
                   (state_->stopping && call->state == OwnerCall::Pending);
        });
        return call->state == OwnerCall::Done;
    }

  private:
    std::shared_ptr<ScriptEngineState> state_;
    OwnerQueue& owner_;
};

} // namespace

ScriptEngine::ScriptEngine(Context& ctx, OwnerQueue& owner)
    : ctx_(ctx), owner_(owner), state_(std::make_shared<ScriptEngineState>()) {}

ScriptEngine::~ScriptEngine() {
    shutdown();
}

bool ScriptEngine::start(const std::string& fileName, int delaySeconds) {
    joinFinished();
    std::lock_guard lock(state_->mutex);
    if (state_->stopping)
        return false;
    ScriptThreadSlot& slot = state_->threads.emplace_back();
    try {
        // Every thread works on its own copy of the name.
        slot.thread = std::thread(
            [state = state_, &owner = owner_, &ctx = ctx_, name = fileName, delaySeconds, &slot] {
                EngineThread thread(state, owner);
                RunScript(thread, ctx, name, delaySeconds);
                std::lock_guard lock(state->mutex);
                slot.finished = true;
            });
    } catch (const std::exception&) {
        state_->threads.pop_back();
        return false;
    }
    return true;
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
    for (ScriptThreadSlot& slot : threads)
        slot.thread.join();
}

} // namespace robotenv
