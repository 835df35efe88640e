#include "platform/qt/choice_combo_box.h"

#include <QKeyEvent>
#include <QScopedValueRollback>

namespace robotenv {

ChoiceComboBox::ChoiceComboBox(QWidget* parent) : QComboBox(parent) {
    connect(this, &QComboBox::activated, this, [this] {
        if (!stepping_)
            emit chosen();
    });
}

void ChoiceComboBox::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        emit chosen();
        return;
    }
    // Arrows and typed letters move through the entries; the next key may
    // move on, so the choice is not finished yet.
    QScopedValueRollback stepping(stepping_, true);
    QComboBox::keyPressEvent(event);
}

} // namespace robotenv
