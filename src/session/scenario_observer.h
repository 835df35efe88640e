// What a view of the scenario is told as it runs: each check as it begins
// and as it ends, each script error, and the verdict; and, for a view that
// follows the whole run, where the server listens, what the run's settings
// are, each connection's start, login and end, and the server's end. The
// checks panel of the window and the run's record are told them; nothing in
// the logic depends on who listens.
#pragma once

#include "session/run_record.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace robotenv {

struct Check;
struct ScriptErrorRecord;

// The verdict, counted, and the line the event log shows of it.
struct VerdictFacts {
    VerdictRecord counts;
    std::string_view line;
};

class ScenarioObserver {
  public:
    virtual ~ScenarioObserver() = default;
    virtual void checkBegun(const Check& check) = 0;
    virtual void checkEnded(const Check& check) = 0;
    virtual void scriptError(const ScriptErrorRecord& error) = 0;
    virtual void verdict(const VerdictFacts& verdict) = 0;

    virtual void listening(const ListeningRecord&) {}
    virtual void settings(const SettingsRecord&) {}
    virtual void connectionOpened(const ConnectionRecord&) {}
    virtual void loggedIn(const LoginRecord&) {}
    virtual void connectionEnded(const ConnectionEndRecord&) {}
    virtual void serverEnded(const EndRecord&) {}
};

// Tells every observer added, in the order they were added.
class ScenarioObservers : public ScenarioObserver {
  public:
    void add(ScenarioObserver* observer) { observers_.push_back(observer); }
    void remove(ScenarioObserver* observer) { std::erase(observers_, observer); }

    void checkBegun(const Check& c) override { tell(&ScenarioObserver::checkBegun, c); }
    void checkEnded(const Check& c) override { tell(&ScenarioObserver::checkEnded, c); }
    void scriptError(const ScriptErrorRecord& e) override {
        tell(&ScenarioObserver::scriptError, e);
    }
    void verdict(const VerdictFacts& v) override { tell(&ScenarioObserver::verdict, v); }
    void listening(const ListeningRecord& r) override { tell(&ScenarioObserver::listening, r); }
    void settings(const SettingsRecord& r) override { tell(&ScenarioObserver::settings, r); }
    void connectionOpened(const ConnectionRecord& r) override {
        tell(&ScenarioObserver::connectionOpened, r);
    }
    void loggedIn(const LoginRecord& r) override { tell(&ScenarioObserver::loggedIn, r); }
    void connectionEnded(const ConnectionEndRecord& r) override {
        tell(&ScenarioObserver::connectionEnded, r);
    }
    void serverEnded(const EndRecord& r) override { tell(&ScenarioObserver::serverEnded, r); }

  private:
    template <class T> void tell(void (ScenarioObserver::*event)(const T&), const T& value) {
        for (ScenarioObserver* observer : observers_)
            (observer->*event)(value);
    }

    std::vector<ScenarioObserver*> observers_;
};

} // namespace robotenv
