// Message boxes owned by the main window. An informing box is shown and left
// to the operator: the caller goes on at once and no event is handled in the
// middle of its work. A question waits for its answer.
#pragma once

#include "platform/dialogs.h"

#include <QObject>
#include <QWidget>

namespace robotenv {

class QtDialogs : public QObject, public Dialogs {
    Q_OBJECT

  public:
    explicit QtDialogs(QWidget* owner) : owner_(owner) {}

    void inform(std::string_view text, BoxIcon icon) override;
    bool askYesNo(std::string_view text, BoxIcon icon) override;

    // Informing boxes still on the screen.
    int openBoxes() const { return open_; }

  signals:
    void allBoxesClosed();

  private:
    QWidget* owner_;
    int open_ = 0;
};

} // namespace robotenv
