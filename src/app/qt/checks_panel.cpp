#include "app/qt/checks_panel.h"

#include "core/format.h"
#include "session/checks.h"
#include "session/script_errors.h"

#include <QScrollBar>

namespace robotenv {

namespace {

// Where a row keeps the log line it stands for.
constexpr int kLogLineRole = Qt::UserRole + 2;

// The most rows kept: a script that loops on itself must not fill the panel.
constexpr int kMaxRows = 1000;

// "s.txt:4 /await pong"
std::string HeadOf(const Check& check) {
    std::string head = check.script;
    // Appended piece by piece: GCC 12 takes a temporary's "+" here for an
    // overlapping copy.
    if (check.line > 0)
        head.append(":").append(std::to_string(check.line));
    return head.append(" ").append(CheckWords(check));
}

QString Row(const std::string& head, const std::string& state) {
    return ToDisplay(head + " -- " + state);
}

} // namespace

ChecksPanel::ChecksPanel(QListWidget* list) : list_(list) {
    list_->setWordWrap(true);
    list_->setTextElideMode(Qt::ElideNone);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ticker_.setInterval(200);
    QObject::connect(&ticker_, &QTimer::timeout, [this] { showTimeLeft(); });
}

QListWidgetItem* ChecksPanel::addRow(const QString& text, std::string_view logLine) {
    if (list_->count() == 0 && onFirstRow)
        onFirstRow();
    QScrollBar* bar = list_->verticalScrollBar();
    const bool atBottom = bar->value() >= bar->maximum();
    auto* row = new QListWidgetItem(text);
    row->setData(kLogLineRole, QByteArray(logLine.data(), static_cast<qsizetype>(logLine.size())));
    row->setToolTip(text);
    list_->addItem(row);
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

std::string ChecksPanel::LogLineOf(const QListWidgetItem& row) {
    const QByteArray line = row.data(kLogLineRole).toByteArray();
    return std::string(line.constData(), static_cast<std::size_t>(line.size()));
}

void ChecksPanel::checkBegun(const Check& check) {
    const std::string head = HeadOf(check);
    // Told as the check begins.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(check.timeoutMs);
    const bool lasting = RowOf(check.kind).lasting;
    QListWidgetItem* row = addRow(Row(head, lasting ? "watching" : "waiting"), {});
    waiting_[check.id] = {row, head, deadline, lasting};
    showTimeLeft();
    if (!ticker_.isActive())
        ticker_.start();
}

void ChecksPanel::checkEnded(const Check& check) {
    auto found = waiting_.find(check.id);
    if (found == waiting_.end())
        return;
    const Waiting& w = found->second;
    const std::string state =
        check.passed ? FormatN(kMaxLogLine, "passed in %lld ms",
                               static_cast<long long>(check.took.count()))
                     : "failed: " + check.outcome;
    const QString text = Row(w.head, state);
    w.row->setText(text);
    w.row->setToolTip(text);
    w.row->setData(kLogLineRole, QByteArray(check.message.data(),
                                            static_cast<qsizetype>(check.message.size())));
    waiting_.erase(found);
    if (waiting_.empty())
        ticker_.stop();
}

void ChecksPanel::scriptError(const ScriptErrorRecord& error) {
    std::string head = error.script;
    if (error.line > 0)
        head.append(":").append(std::to_string(error.line));
    head.append(" script error: ").append(error.text);
    addRow(ToDisplay(head), error.message);
}

void ChecksPanel::verdict(std::string_view line) {
    addRow(ToDisplay(line), line);
}

void ChecksPanel::showTimeLeft() {
    const auto now = std::chrono::steady_clock::now();
    for (const auto& [id, w] : waiting_) {
        if (w.lasting)
            continue;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(w.deadline - now);
        const double seconds = static_cast<double>(std::max<long long>(0, left.count())) / 1000.0;
        w.row->setText(Row(w.head, FormatN(64, "waiting, %.1f s left", seconds)));
    }
}

} // namespace robotenv
