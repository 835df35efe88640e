// Runs an action on every key-down of Enter in a widget, auto-repeats
// included, and then lets the widget have the key as usual.
#pragma once

#include <QObject>

#include <functional>

namespace robotenv {

class EnterKeyFilter : public QObject {
  public:
    EnterKeyFilter(QObject* watched, std::function<void()> onEnter);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    std::function<void()> onEnter_;
};

} // namespace robotenv
