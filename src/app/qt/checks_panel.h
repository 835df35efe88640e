// The scenario's checks as they run, a row each: the script and its line, the
// command and its text, and how the check stands (waiting, with the time it
// has left; passed, with its milliseconds; failed, with its reason); each
// script error a row of its own, and the verdict last. The rows come from the
// checks themselves, as they begin and end.
#pragma once

#include "platform/qt/qt_controls.h"
#include "session/scenario_observer.h"

#include <QTimer>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace robotenv {

class ChecksPanel : public ScenarioObserver {
  public:
    // The rows go into `list`, which the window lays out; a row longer than
    // the list is wide goes on in the next line.
    explicit ChecksPanel(QListWidget* list);

    void checkBegun(const Check& check) override;
    void checkEnded(const Check& check) override;
    void scriptError(const ScriptErrorRecord& error) override;
    void verdict(std::string_view line) override;

    // The event log's line that a row's check or error ended with; empty for
    // a check still waiting.
    static std::string LogLineOf(const QListWidgetItem& row);

    // Called when the first row comes, so that the window can make room.
    std::function<void()> onFirstRow;

  private:
    struct Waiting {
        QListWidgetItem* row;
        std::string head;
        std::chrono::steady_clock::time_point deadline;
        // A lasting check has no time of its own: it watches until it ends.
        bool lasting = false;
    };

    QListWidgetItem* addRow(const QString& text, std::string_view logLine);
    void showTimeLeft();

    QListWidget* list_;
    std::map<std::uint64_t, Waiting> waiting_;
    QTimer ticker_;
};

} // namespace robotenv
