#include "commands/script/engine.h"

#include "commands/script/interpreter.h"
#include "commands/script/line_assembly.h"
#include "commands/script/script_error.h"
#include "commands/script/script_file.h"
#include "platform/alarm.h"
#include "platform/clock.h"
#include "session/status_line.h"
#include "session/verdict.h"

#include <algorithm>
#include <optional>

namespace robotenv {

namespace {

// Waits this long at most: longer waits are as good as forever, and the
// clock's arithmetic must not overflow.
constexpr std::int64_t kLongestWaitMs = 50LL * 365 * 24 * 3600 * 1000;

} // namespace

struct ScriptEngine::Script {
    std::string name;
    // The file, once read, and how far its lines have run.
    std::string text;
    std::optional<LineAssembler> assembler;
    std::string line;
    std::uint64_t place = 0;
    // The check it is parked on; 0 for none.
    std::uint64_t awaitedCheck = 0;
    // Its place among the due scripts, while it has one.
    std::optional<DueKey> due;
    bool finished = false;
};

ScriptEngine::ScriptEngine(ScriptScope scope, StatusLine& status, Alarm& alarm, const Clock& clock)
    : scope_(scope), status_(status), alarm_(alarm), clock_(clock) {
    scope_.verdict.checks.setWaiter(this);
    // The checks time their waits and the bot's lines as the scripts do.
    scope_.verdict.checks.setClock(&clock_);
}

ScriptEngine::~ScriptEngine() {
    endAll();
    scope_.verdict.checks.setWaiter(nullptr);
    scope_.verdict.checks.setClock(nullptr);
}

int ScriptEngine::running() const {
    return static_cast<int>(std::count_if(scripts_.begin(), scripts_.end(),
                                          [](const auto& s) { return !s->finished; }));
}

bool ScriptEngine::start(const std::string& fileName, int delaySeconds) {
    if (ended_)
        return false;
    Script& script = *scripts_.emplace_back(std::make_unique<Script>());
    script.name = fileName;
    script.place = scope_.verdict.checks.addPlace();
    // A negative delay means no wait at all; a script without a name ends at
    // once, with nothing to wait for.
    const int delay = fileName.empty() ? 0 : std::max(0, delaySeconds);
    if (delay == 0)
        fresh_.emplace_back(nextTurn_++, &script);
    else
        dueAt(script, clock_.nowMs() + delay * 1000LL);
    setAlarm();
    showRunning();
    return true;
}

void ScriptEngine::endAll() {
    if (ended_)
        return;
    ended_ = true;
    stopRunning();
}

void ScriptEngine::stopRunning() {
    due_.clear();
    fresh_.clear();
    alarm_.cancel();
    for (auto& script : scripts_) {
        script->due.reset();
        if (!script->finished) {
            script->finished = true;
            scope_.verdict.checks.removePlace(script->place);
        }
    }
    if (ringing_ == 0)
        scripts_.clear();
    showRunning();
}

void ScriptEngine::checkDecided(std::uint64_t id) {
    for (auto& script : scripts_) {
        if (script->finished || script->awaitedCheck != id)
            continue;
        dueAt(*script, clock_.nowMs());
        setAlarm();
        return;
    }
}

void ScriptEngine::ring() {
    const std::int64_t now = clock_.nowMs();
    // Scripts that come due while these run wait for the next turn.
    const std::uint64_t lastTurn = nextTurn_;
    int budget = kLinesPerTurn;
    ++ringing_;
    while (!ended_ && budget > 0 && !due_.empty()) {
        const auto first = due_.begin();
        const DueKey key = first->first;
        if (key.first > now || key.second >= lastTurn)
            break;
        Script& script = *first->second;
        unschedule(script);
        runOn(script, budget);
        // Out of lines for this turn: it goes first in the next.
        if (!script.finished && !script.due && script.awaitedCheck == 0)
            dueAgain(script, key);
    }
    while (!ended_ && budget > 0 && !fresh_.empty() && fresh_.front().first < lastTurn) {
        const auto [turn, script] = fresh_.front();
        fresh_.pop_front();
        runOn(*script, budget);
        if (!script->finished && !script->due && script->awaitedCheck == 0)
            dueAgain(*script, {now, turn});
    }
    --ringing_;
    if (ringing_ == 0)
        scripts_.remove_if([](const auto& s) { return s->finished; });
    setAlarm();
}

void ScriptEngine::runOn(Script& script, int& budget) {
    // A parked check ends first: it passed, failed or ran out of time.
    if (script.awaitedCheck != 0) {
        const std::uint64_t check = script.awaitedCheck;
        script.awaitedCheck = 0;
        scope_.verdict.checks.finish(scope_.chat, check);
    }
    if (!script.assembler && !readFile(script))
        return;
    const LineAssembler::Lookup lookup = [this](ScriptVariable variable) {
        return VariableValue(scope_.chat, variable);
    };
    while (budget > 0) {
        if (!script.assembler->next(script.line, lookup)) {
            finish(script);
            return;
        }
        --budget;
        ScriptLinePause pause;
        const int goOn = ExecuteScriptLine(scope_, script.name.c_str(),
                                           script.assembler->lineNumber(), script.line.data(),
                                           pause, script.place, script.assembler->strayDollar());
        if (goOn == 0 || ended_) {
            finish(script);
            return;
        }
        const std::int64_t now = clock_.nowMs();
        if (pause.sleepMs > 0) {
            dueAt(script, now + std::min<std::int64_t>(pause.sleepMs, kLongestWaitMs));
            return;
        }
        if (pause.awaitedCheck == 0)
            continue;
        const Check* check = scope_.verdict.checks.find(pause.awaitedCheck);
        if (check != nullptr && check->waiting && !check->decided && check->timeoutMs > 0) {
            script.awaitedCheck = pause.awaitedCheck;
            dueAt(script, now + check->timeoutMs);
            return;
        }
        // Decided at once, or with no time to wait.
        scope_.verdict.checks.finish(scope_.chat, pause.awaitedCheck);
    }
}

bool ScriptEngine::readFile(Script& script) {
    std::string message;
    if (script.name.empty()) {
        finish(script);
        return false;
    }
    if (!ReadScript(script.name, script.text, message)) {
        ReportUnopenedScript(scope_, script.name, message);
        finish(script);
        return false;
    }
    script.assembler.emplace(script.text);
    return true;
}

void ScriptEngine::dueAt(Script& script, std::int64_t atMs) {
    dueAgain(script, {atMs, nextTurn_++});
}

void ScriptEngine::dueAgain(Script& script, DueKey key) {
    unschedule(script);
    script.due = key;
    due_.emplace(key, &script);
}

void ScriptEngine::unschedule(Script& script) {
    if (script.due)
        due_.erase(*script.due);
    script.due.reset();
}

void ScriptEngine::finish(Script& script) {
    if (script.finished)
        return;
    unschedule(script);
    script.finished = true;
    script.awaitedCheck = 0;
    scope_.verdict.checks.removePlace(script.place);
    showRunning();
}

void ScriptEngine::setAlarm() {
    if (ended_ || (due_.empty() && fresh_.empty())) {
        alarm_.cancel();
        return;
    }
    const std::int64_t now = clock_.nowMs();
    RingAt(alarm_, fresh_.empty() ? due_.begin()->first.first : now, now);
}

void ScriptEngine::showRunning() {
    if (!ended_)
        status_.showRunningScripts(running());
}

} // namespace robotenv
