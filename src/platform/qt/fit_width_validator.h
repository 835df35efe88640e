// Keeps a line edit's text within its visible width: typing stops at the right
// edge instead of scrolling the text sideways.
#pragma once

#include <QLineEdit>
#include <QValidator>

namespace robotenv {

class FitWidthValidator : public QValidator {
  public:
    explicit FitWidthValidator(QLineEdit* edit) : QValidator(edit), edit_(edit) {}
    State validate(QString& input, int& pos) const override;
    // The room for text inside the edit's frame and margins, in pixels.
    int room() const;

  private:
    QLineEdit* edit_;
};

} // namespace robotenv
