/*
 * Filters Up and Down out of the line edit's key presses to step through the recorded texts;
 * record() adds a text and moves the position past the newest, where the draft is shown.
 */
#include "platform/qt/edit_history.h"

#include <QKeyEvent>

namespace robotenv {

EditHistory::EditHistory(QLineEdit* edit) : QObject(edit), edit_(edit) {
    edit->installEventFilter(this);
}

void EditHistory::record(const QString& text) {
    if (!text.isEmpty() && (entries_.isEmpty() || entries_.back() != text)) {
        entries_.append(text);
        if (entries_.size() > kKept)
            entries_.removeFirst();
    }
    // Even a text that adds nothing ends any browsing, so the next Up starts from the newest
    // again.
    position_ = entries_.size();
    draft_.clear();
}

void EditHistory::recall(int step) {
    const qsizetype position = position_ + step;
    if (position < 0 || position > entries_.size())
        return;
    // The typed draft is saved only when leaving the past-the-end position, so stepping among
    // entries keeps it.
    if (position_ == entries_.size())
        draft_ = edit_->text();
    position_ = position;
    edit_->setText(position_ == entries_.size() ? draft_ : entries_[position_]);
}

bool EditHistory::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier) {
            if (key->key() == Qt::Key_Up) {
                recall(-1);
                return true;
            }
            if (key->key() == Qt::Key_Down) {
                recall(+1);
                return true;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace robotenv
