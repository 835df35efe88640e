// The scenario's checks as they run, a row each: the script and its line, the
// command and its text, and how the check stands (waiting, with the time it
// has left; passed, with its milliseconds; failed, with its reason), in a
// colour and with a sign besides the words; each script error a row of its
// own, and the verdict last. Over the rows, a head counts the checks, and at
// the scenario's end shows its verdict. The rows come from the checks
// themselves, as they begin and end.
#pragma once

#include "platform/qt/qt_controls.h"
#include "session/scenario_observer.h"

#include <QLabel>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace robotenv {

struct Verdict;

class ChecksPanel : public ScenarioObserver {
  public:
    // How a row stands, as its colour and sign show it.
    enum class State { Waiting, Passed, Failed };

    // The rows go into `list` and the count into `head`, which the window
    // lays out; a row longer than the list is wide is elided, its whole text
    // in its tooltip. The counts come from `verdict`.
    ChecksPanel(QLabel* head, QListWidget* list, const Verdict& verdict);

    void checkBegun(const Check& check) override;
    void checkEnded(const Check& check) override;
    void scriptError(const ScriptErrorRecord& error) override;
    void verdict(const VerdictFacts& facts) override;

    // The event log's line that a row's check or error ended with; empty for
    // a check still waiting.
    static std::string LogLineOf(const QListWidgetItem& row);
    static State StateOf(const QListWidgetItem& row);

    // Called with the verdict's line and whether it passed, once it is shown.
    std::function<void(std::string_view line, bool passed)> onVerdict;

  private:
    struct Waiting {
        QListWidgetItem* row;
        std::string head;
        std::chrono::steady_clock::time_point deadline;
        // A lasting check has no time of its own: it watches until it ends.
        bool lasting = false;
    };

    QListWidgetItem* addRow(std::string_view text, State state, std::string_view logLine);
    void showTimeLeft();
    void showCounts();

    QLabel* head_;
    QListWidget* list_;
    const Verdict& verdict_;
    std::map<std::uint64_t, Waiting> waiting_;
    QTimer ticker_;
};

} // namespace robotenv
