// Starts scripts, each on a thread of its own. A script's thread only waits
// and reads its file; everything that touches the context runs on the owning
// thread through the owner queue while the script's thread waits for it.
// The engine also keeps the bot's lines for the scripts that await them.
#pragma once

#include "session/context.h"

#include <memory>
#include <string>

namespace robotenv {

class OwnerQueue;
struct ScriptEngineState;

class ScriptEngine final : public ScriptStarter, public BotLineLog {
  public:
    // The context and the queue must outlive the engine. Construct, start and
    // shut down on the owning thread.
    ScriptEngine(Context& ctx, OwnerQueue& owner);
    ~ScriptEngine() override;

    ScriptEngine(const ScriptEngine&) = delete;
    ScriptEngine& operator=(const ScriptEngine&) = delete;

    // A new script's awaits see the bot's lines from here on. The status bar
    // shows how many scripts run, as they start and end.
    bool start(const std::string& fileName, int delaySeconds) override;
    // On the owning thread; wakes the scripts that await a line.
    void append(std::string_view line) override;
    // On the owning thread.
    std::uint64_t nextLineNumber() override;
    // On the owning thread; wake the scripts that await a login or the close.
    void loggedIn() override;
    void connectionEnded() override;
    // On the owning thread; wakes the scripts whose awaits end.
    void abandonAwaits(std::uint64_t lastCheck, bool botGone) override;

    // Ends every script: sleeping and waiting ones wake at once and none runs
    // anything more. Returns once their threads have ended; later starts are
    // refused. The owner need not run posted work afterwards.
    void shutdown();

  private:
    bool startThread(const std::string& fileName, int delaySeconds);
    void joinFinished();

    OwnerQueue& owner_;
    std::shared_ptr<ScriptEngineState> state_;
};

} // namespace robotenv
