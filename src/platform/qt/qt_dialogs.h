// Message boxes owned by the main window. An informing box is shown and left
// to the operator: the caller goes on at once and no event is handled in the
// middle of its work. While a box is open, the same text again shows no second
// one. A question waits for its answer.
#pragma once

#include "platform/dialogs.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QWidget>

namespace robotenv {

class QtDialogs : public QObject, public Dialogs {
    Q_OBJECT

  public:
    explicit QtDialogs(QWidget* owner) : owner_(owner) {}

    void inform(std::string_view text, BoxIcon icon) override;
    bool askYesNo(std::string_view text, BoxIcon icon) override;

    // Informing boxes still on the screen.
    int openBoxes() const { return static_cast<int>(openTexts_.size()); }

  signals:
    void allBoxesClosed();

  private:
    QWidget* owner_;
    // The texts of the informing boxes on the screen.
    QSet<QString> openTexts_;
};

} // namespace robotenv
