// The failures that scripts' own lines caused, counted against the scenario's
// verdict. Owned by the thread that runs the event loop.
#pragma once

#include "session/scenario_observer.h"

#include <deque>
#include <string>

namespace robotenv {

// Whether the line (or the file) is wrong whenever it runs, or failed only
// against what the server held at that moment (a user not in the list, no
// thread to be had). A check of the files without a server reports the first.
enum class ScriptFault { Line, State };

struct ScriptErrorRecord {
    std::string script;
    // The script file's line; 0 when the failure is the file's as a whole.
    int line = 0;
    // What went wrong, without the script's name in front.
    std::string text;
    // The whole text as it was shown.
    std::string message;
    ScriptFault fault = ScriptFault::Line;
};

class ScriptErrors {
  public:
    void add(ScriptErrorRecord record) {
        ++count_;
        records_.push_back(std::move(record));
        if (observer_ != nullptr)
            observer_->scriptError(records_.back());
        // A script that loops on itself must not fill the memory.
        if (records_.size() > kKept)
            records_.pop_front();
    }
    int count() const { return count_; }
    // The most recent kKept, in the order they happened.
    const std::deque<ScriptErrorRecord>& kept() const { return records_; }
    static constexpr std::size_t kKept = 10000;

    // Told of every error as it is added; none when null.
    void setObserver(ScenarioObserver* observer) { observer_ = observer; }

  private:
    std::deque<ScriptErrorRecord> records_;
    int count_ = 0;
    ScenarioObserver* observer_ = nullptr;
};

} // namespace robotenv
