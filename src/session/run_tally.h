// What a run's records add up to: the checks begun and how each ended, the
// script errors, the connection, the settings, the verdict and the end. The
// server's own report and the suite's summary and report are drawn from it,
// so that their counts agree with the records by construction.
#pragma once

#include "session/run_record.h"

#include <deque>
#include <optional>

namespace robotenv {

class RunTally {
  public:
    // Only the most recent are kept, as the checks themselves are: a script
    // that loops on itself must not fill the memory. Counts count them all.
    static constexpr std::size_t kKept = 10000;

    void take(const RunRecord& record);

    // The checks in the order they began, each as it ended or, for one that
    // has not, as it began.
    const std::deque<CheckRecord>& checks() const { return checks_; }
    const std::deque<ErrorRecord>& errors() const { return errors_; }
    int checksBegun() const { return begun_; }
    int checksPassed() const { return passed_; }
    int checksFailed() const { return failed_; }
    int checksUnended() const { return begun_ - passed_ - failed_; }
    int errorCount() const { return errorCount_; }

    const std::optional<ListeningRecord>& listening() const { return listening_; }
    const std::optional<SettingsRecord>& settings() const { return settings_; }
    const std::optional<VerdictRecord>& verdict() const { return verdict_; }
    const std::optional<EndRecord>& end() const { return end_; }
    // Whether a bot is connected now, and whether one was when the verdict came.
    bool connected() const { return connected_; }
    // Whether a bot has logged in at all.
    bool hadLogin() const { return hadLogin_; }
    bool connectedAtVerdict() const { return connectedAtVerdict_; }

  private:
    void takeCheck(const CheckRecord& check);

    std::deque<CheckRecord> checks_;
    std::deque<ErrorRecord> errors_;
    int begun_ = 0;
    int passed_ = 0;
    int failed_ = 0;
    int errorCount_ = 0;
    std::optional<ListeningRecord> listening_;
    std::optional<SettingsRecord> settings_;
    std::optional<VerdictRecord> verdict_;
    std::optional<EndRecord> end_;
    bool connected_ = false;
    bool hadLogin_ = false;
    bool connectedAtVerdict_ = false;
};

} // namespace robotenv
