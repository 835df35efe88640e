/*
 * Keeps a list of rows, one for each script check, script error and verdict, under a heading that
 * counts the checks. checkBegun adds a waiting row and records it in waiting_ by check id with its
 * deadline. While any check waits, a 200 ms timer rewrites the time left on the rows that are not
 * lasting. checkEnded rewrites the row as passed or failed and drops its entry. verdict replaces
 * the heading for good, since showCounts returns early once verdict_.end.ended is set. Each row
 * carries its log line and state in item data roles, and the list keeps at most 1000 rows,
 * dropping the oldest first.
 */
#include "app/qt/checks_panel.h"

#include "commands/script/scenario.h"
#include "core/format.h"
#include "session/checks.h"
#include "session/script_errors.h"
#include "session/verdict.h"

#include <QScrollBar>

namespace robotenv {

namespace {

// Where a row keeps the log line it stands for, and how it stands.
constexpr int kLogLineRole = Qt::UserRole + 2;
// StateOf reads back the State stored here as an int, so the two roles must differ from each
// other.
constexpr int kStateRole = Qt::UserRole + 3;

// The most rows kept: a script that loops on itself must not fill the panel.
constexpr int kMaxRows = 1000;

// Dark enough to read on a light background, told apart without the colour
// by the sign.
const QColor kPassedColour(0, 128, 0);
const QColor kFailedColour(192, 0, 0);

// "s.txt:4 /await pong"
std::string HeadOf(const Check& check) {
    // A line of 0 or less leaves out the ":line" part, giving "s.txt /await pong".
    std::string head = check.script;
    // Appended piece by piece: GCC 12 takes a temporary's "+" here for an
    // overlapping copy.
    if (check.line > 0)
        head.append(":").append(std::to_string(check.line));
    return head.append(" ").append(CheckWords(check));
}

// Row("s.txt:4 /await pong", "waiting") gives "s.txt:4 /await pong -- waiting".
std::string Row(const std::string& head, const std::string& state) {
    return head + " -- " + state;
}

// Shows `text` in `row` with the sign and colour of `state`; the tooltip
// holds the whole text, as the row may be elided.
void ShowRow(QListWidgetItem& row, std::string_view text, ChecksPanel::State state) {
    using State = ChecksPanel::State;
    const QString sign = state == State::Passed   ? QStringLiteral("\u2713 ")
                         : state == State::Failed ? QStringLiteral("\u2717 ")
                                                  : QStringLiteral("\u2026 ");
    const QString shown = sign + ToDisplay(text);
    row.setText(shown);
    row.setToolTip(shown);
    row.setData(kStateRole, static_cast<int>(state));
    // A waiting row sets no foreground of its own, so it takes the list's default colour.
    if (state == State::Waiting)
        row.setData(Qt::ForegroundRole, QVariant());
    else
        row.setForeground(state == State::Passed ? kPassedColour : kFailedColour);
}

} // namespace

ChecksPanel::ChecksPanel(QLabel* head, QListWidget* list, const Verdict& verdict)
    : head_(head), list_(list), verdict_(verdict) {
    // Long rows are cut with an ellipsis at the right instead of wrapping or scrolling; the
    // tooltip set by ShowRow keeps the whole text.
    list_->setWordWrap(false);
    list_->setTextElideMode(Qt::ElideRight);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    head_->setTextFormat(Qt::PlainText);
    head_->setWordWrap(true);
    showCounts();
    // The ticker runs only while waiting_ holds entries: checkBegun starts it and checkEnded stops
    // it.
    ticker_.setInterval(200);
    QObject::connect(&ticker_, &QTimer::timeout, [this] { showTimeLeft(); });
}

QListWidgetItem* ChecksPanel::addRow(std::string_view text, State state,
                                     std::string_view logLine) {
    QScrollBar* bar = list_->verticalScrollBar();
    // This is read before the row is added, because adding a row raises the maximum.
    const bool atBottom = bar->value() >= bar->maximum();
    auto* row = new QListWidgetItem;
    ShowRow(*row, text, state);
    row->setData(kLogLineRole, QByteArray(logLine.data(), static_cast<qsizetype>(logLine.size())));
    list_->addItem(row);
    // A dropped row that still waits also loses its waiting_ entry, so checkEnded and showTimeLeft
    // never reach the deleted item.
    while (list_->count() > kMaxRows) {
        QListWidgetItem* oldest = list_->item(0);
        std::erase_if(waiting_, [oldest](const auto& w) { return w.second.row == oldest; });
        delete list_->takeItem(0);
    }
    // New rows are followed unless the user has scrolled up.
    if (atBottom)
        list_->scrollToBottom();
    return row;
}

// Gives an empty string for a row added without a log line, as a waiting row is.
std::string ChecksPanel::LogLineOf(const QListWidgetItem& row) {
    const QByteArray line = row.data(kLogLineRole).toByteArray();
    return std::string(line.constData(), static_cast<std::size_t>(line.size()));
}

ChecksPanel::State ChecksPanel::StateOf(const QListWidgetItem& row) {
    return static_cast<State>(row.data(kStateRole).toInt());
}

void ChecksPanel::checkBegun(const Check& check) {
    const std::string head = HeadOf(check);
    // Told as the check begins.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(check.timeoutMs);
    // Lasting checks read "watching" and get no countdown in showTimeLeft.
    const bool lasting = RowOf(check.kind).lasting;
    QListWidgetItem* row = addRow(Row(head, lasting ? "watching" : "waiting"), State::Waiting, {});
    // The entry is keyed by check id, so a second begin with the same id replaces the entry and
    // leaves the earlier row unchanged.
    waiting_[check.id] = {row, head, deadline, lasting};
    showTimeLeft();
    showCounts();
    if (!ticker_.isActive())
        ticker_.start();
}

void ChecksPanel::checkEnded(const Check& check) {
    auto found = waiting_.find(check.id);
    // A check that was never begun, or whose row was dropped by the cap, has nothing to update.
    if (found == waiting_.end())
        return;
    const Waiting& w = found->second;
    // A check that took 42 ms reads "passed in 42 ms"; a failed one reads "failed: " followed by
    // its outcome.
    const std::string state =
        check.passed ? FormatN(kMaxLogLine, "passed in %lld ms",
                               static_cast<long long>(check.took.count()))
                     : "failed: " + check.outcome;
    ShowRow(*w.row, Row(w.head, state), check.passed ? State::Passed : State::Failed);
    // The check's message replaces the empty log line that the row got when the check began.
    w.row->setData(kLogLineRole, QByteArray(check.message.data(),
                                            static_cast<qsizetype>(check.message.size())));
    // The user sees it end, wherever the panel was scrolled.
    list_->scrollToItem(w.row);
    waiting_.erase(found);
    if (waiting_.empty())
        ticker_.stop();
    showCounts();
}

void ChecksPanel::scriptError(const ScriptErrorRecord& error) {
    std::string head = error.script;
    if (error.line > 0)
        head.append(":").append(std::to_string(error.line));
    head.append(" script error: ").append(error.text);
    list_->scrollToItem(addRow(head, State::Failed, error.message));
}

void ChecksPanel::verdict(const VerdictFacts& facts) {
    const std::string_view line = facts.line;
    // Only a status of 0 counts as passed; any other value shows as failed.
    const bool passed = VerdictStatus(verdict_) == 0;
    list_->scrollToItem(addRow(line, passed ? State::Passed : State::Failed, line));
    head_->setText((passed ? QStringLiteral("\u2713 Passed -- ") : QStringLiteral("\u2717 Failed -- ")) +
                   ToDisplay(line));
    QPalette palette = head_->palette();
    palette.setColor(QPalette::WindowText, passed ? kPassedColour : kFailedColour);
    head_->setPalette(palette);
    QFont bold = head_->font();
    bold.setBold(true);
    head_->setFont(bold);
    if (onVerdict)
        onVerdict(line, passed);
}

void ChecksPanel::showCounts() {
    // The verdict, once shown, stays.
    if (verdict_.end.ended)
        return;
    // Waiting is whatever has neither passed nor failed: 5 checks with 2 passed and 1 failed show
    // 2 waiting.
    const Checks& checks = verdict_.checks;
    head_->setText(QStringLiteral("%1 checks: %2 passed, %3 failed, %4 waiting")
                       .arg(checks.count())
                       .arg(checks.passed())
                       .arg(checks.failed())
                       .arg(checks.count() - checks.passed() - checks.failed()));
}

void ChecksPanel::showTimeLeft() {
    const auto now = std::chrono::steady_clock::now();
    for (const auto& [id, w] : waiting_) {
        if (w.lasting)
            continue;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(w.deadline - now);
        // An overdue check is clamped to "waiting, 0.0 s left" until it ends; 1234 ms left shows
        // as 1.2 s.
        const double seconds = static_cast<double>(std::max<long long>(0, left.count())) / 1000.0;
        ShowRow(*w.row, Row(w.head, FormatN(64, "waiting, %.1f s left", seconds)), State::Waiting);
    }
}

} // namespace robotenv
