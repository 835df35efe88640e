// A drop-down list that tells a choice the operator has finished making (an
// entry taken from the open list, or Enter on the closed box) from steps
// through it with the keys, after which the keys stay with the box.
#pragma once

#include <QComboBox>

namespace robotenv {

class ChoiceComboBox : public QComboBox {
    Q_OBJECT

  public:
    explicit ChoiceComboBox(QWidget* parent);

  signals:
    void chosen();

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    bool stepping_ = false;
};

} // namespace robotenv
