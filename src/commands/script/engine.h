// Runs scripts on the event loop of the thread that runs it, with no thread
// of their own. A running script executes its lines until one must
// wait (a pause, a check of the bot), then parks: on the alarm for a pause, on
// its check (and the check's time) for a check. The scripts due at the same
// moment run in the order they came due; scripts started with no delay run
// after every script whose moment has come, so that a crowd of new ones
// cannot hold a pause or a check's end past its time.
#pragma once

#include "commands/script/script_scope.h"
#include "session/checks.h"
#include "session/services.h"

#include <cstdint>
#include <deque>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <utility>

namespace robotenv {

class Alarm;
class Clock;
class StatusLine;

class ScriptEngine final : public ScriptStarter, public CheckWaiter {
  public:
    // The most lines run in one turn of the event loop, over all scripts: a
    // script that never waits, or a crowd of them, never keeps the bot, the
    // operator's input or the timers waiting for long.
    static constexpr int kLinesPerTurn = 256;

    // What the scripts reach, the status line, the alarm and the clock must
    // outlive the engine. The alarm is to call ring() when it rings.
    ScriptEngine(ScriptScope scope, StatusLine& status, Alarm& alarm, const Clock& clock);
    ~ScriptEngine() override;

    ScriptEngine(const ScriptEngine&) = delete;
    ScriptEngine& operator=(const ScriptEngine&) = delete;

    // The script reads its file once `delaySeconds` have passed and runs from
    // the next turn of the event loop on; its checks see the bot's lines from
    // now on. The status line shows how many scripts run, as they start and
    // end. False once the engine has ended its scripts.
    bool start(const std::string& fileName, int delaySeconds) override;
    // Ends every script where it is parked; later starts are refused.
    void endAll() override;
    void stopRunning() override;
    // A check a script is parked on has been decided or ended: the script runs
    // on in the next turn of the event loop.
    void checkDecided(std::uint64_t id) override;

    // The alarm has rung: the scripts whose moment has come run.
    void ring();

    int running() const override;

  private:
    struct Script;
    // Where a script waits among the due ones: its moment, then its turn.
    using DueKey = std::pair<std::int64_t, std::uint64_t>;

    void runOn(Script& script, int& budget);
    bool readFile(Script& script);
    void dueAt(Script& script, std::int64_t atMs);
    void dueAgain(Script& script, DueKey key);
    void unschedule(Script& script);
    void finish(Script& script);
    void setAlarm();
    void showRunning();

    ScriptScope scope_;
    StatusLine& status_;
    Alarm& alarm_;
    const Clock& clock_;
    std::list<std::unique_ptr<Script>> scripts_;
    std::map<DueKey, Script*> due_;
    // Scripts started with no delay, with their turns, in the order they came.
    std::deque<std::pair<std::uint64_t, Script*>> fresh_;
    std::uint64_t nextTurn_ = 0;
    bool ended_ = false;
    // How deep ring() is nested: a box shown by a script's line runs the
    // event loop inside it. Finished scripts go only once it is 0.
    int ringing_ = 0;
};

} // namespace robotenv
