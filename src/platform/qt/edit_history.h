// Up and Down in a line edit recall the texts entered before, newest first, as
// a shell does; Down past the newest brings back what was being typed.
#pragma once

#include <QLineEdit>
#include <QStringList>

namespace robotenv {

class EditHistory : public QObject {
  public:
    // The most texts kept; the oldest go first.
    static constexpr int kKept = 100;

    explicit EditHistory(QLineEdit* edit);

    // Enter was pressed on `text`. An empty text, or the same text as the
    // newest, adds nothing.
    void record(const QString& text);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // Moves `step` entries back (-1) or forth (+1), if there is one.
    void recall(int step);

    QLineEdit* edit_;
    QStringList entries_;
    // The entry shown; entries_.size() while none is.
    qsizetype position_ = 0;
    // What was typed before the first Up.
    QString draft_;
};

} // namespace robotenv
