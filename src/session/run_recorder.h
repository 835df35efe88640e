// The run's record as it happens: each event a view of the run is told
// becomes its record, handed on to whoever keeps the records.
#pragma once

#include "session/scenario_observer.h"

#include <functional>

namespace robotenv {

class RunRecorder : public ScenarioObserver {
  public:
    explicit RunRecorder(std::function<void(const RunRecord&)> take) : take_(std::move(take)) {}

    void checkBegun(const Check& check) override;
    void checkEnded(const Check& check) override;
    void scriptError(const ScriptErrorRecord& error) override;
    void verdict(const VerdictFacts& verdict) override { take_(verdict.counts); }
    void listening(const ListeningRecord& r) override { take_(r); }
    void settings(const SettingsRecord& r) override { take_(r); }
    void connectionOpened(const ConnectionRecord& r) override { take_(r); }
    void loggedIn(const LoginRecord& r) override { take_(r); }
    void connectionEnded(const ConnectionEndRecord& r) override { take_(r); }
    void serverEnded(const EndRecord& r) override { take_(r); }

  private:
    std::function<void(const RunRecord&)> take_;
};

// The check as a record: as it began, or, once it has ended, as it ended.
CheckRecord RecordOf(const Check& check);

} // namespace robotenv
