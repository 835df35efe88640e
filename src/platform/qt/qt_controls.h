// Qt widgets as the controls the server logic uses. The logic's texts are
// bytes; each item keeps its bytes, so what the logic reads back is what it
// wrote, and shows them as UTF-8 where they are, else as Latin-1.
#pragma once

#include "platform/controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QStatusBar>

namespace robotenv {

QString ToDisplay(std::string_view bytes);

class QtControl : public virtual Control {
  public:
    explicit QtControl(QWidget* widget) : widget_(widget) {}
    void setEnabled(bool enabled) override { widget_->setEnabled(enabled); }
    bool isEnabled() const override { return widget_->isEnabled(); }

  private:
    QWidget* widget_;
};

// A list that scrolls a line at a time, and sideways as far as its widest
// line reaches: the horizontal scroll bar shows only when a line does not
// fit, and a line is never shortened. One that follows its lines stays at
// the bottom as lines come, as a terminal does, until the user scrolls up,
// whatever happens to its size meanwhile; back at the bottom, it follows again.
class ExtentListWidget : public QListWidget {
  public:
    explicit ExtentListWidget(QWidget* parent);

    // Scrolls to the bottom once the lines added in this turn of the event
    // loop are laid out: a burst of lines costs one layout, not one each.
    void scrollToBottomSoon();
    // Whether the view is to stay at the bottom as lines come.
    bool following() const { return following_; }

    // The widest line has changed, or may have.
    void lineAdded(const QString& text);
    void lineRemoved(const QString& text);
    void linesCleared();
    // Moves the vertical scroll bar without taking it for the user's scrolling.
    void scrollQuietly(int value);

  protected:
    void updateGeometries() override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    int widthOf(const QString& text) const;

    int widest_ = 0;
    bool bottomPending_ = false;
    bool following_ = true;
    bool quiet_ = false;
};

// A list box of the logic's over a list widget. The event log follows its new
// lines; the user list keeps its first lines (the bot's own) in view.
class QtListBox : public ListBox, public QtControl {
  public:
    enum class NewLines { Followed, Left };
    QtListBox(ExtentListWidget* list, NewLines newLines)
        : QtControl(list), list_(list), newLines_(newLines) {}

    void append(std::string_view line) override;
    int count() const override { return list_->count(); }
    std::string lineAt(int index) const override;
    void deleteAt(int index) override;
    void clear() override;
    // The window sizes its lists by their lines; a width in pixels from the
    // logic has no say.
    void setScrollWidth(int) override {}

  private:
    ExtentListWidget* list_;
    NewLines newLines_;
};

class QtComboBox : public ComboBox, public QtControl {
  public:
    explicit QtComboBox(QComboBox* box) : QtControl(box), box_(box) {}

    int addString(std::string_view text) override;
    bool setItemData(int index, int data) override;
    int itemData(int index) const override;
    void setCurSel(int index) override;
    int curSel() const override { return box_->currentIndex(); }
    int count() const override { return box_->count(); }
    std::string textAt(int index) const override;
    void clear() override { box_->clear(); }

  private:
    QComboBox* box_;
};

class QtEditLine : public EditLine, public QtControl {
  public:
    explicit QtEditLine(QLineEdit* edit) : QtControl(edit), edit_(edit) {}

    std::string text(int bound) const override;
    void setText(std::string_view text) override { edit_->setText(ToDisplay(text)); }

  private:
    QLineEdit* edit_;
};

class QtCheckBox : public CheckBox, public QtControl {
  public:
    explicit QtCheckBox(QCheckBox* box) : QtControl(box), box_(box) {}

    bool isChecked() const override { return box_->isChecked(); }
    void setChecked(bool checked) override { box_->setChecked(checked); }

  private:
    QCheckBox* box_;
};

// The status bar's message on the left, the count of scripts running at its
// right end.
class QtStatusBar : public StatusBar {
  public:
    explicit QtStatusBar(QStatusBar* bar);

    void say(std::string_view text) override { bar_->showMessage(ToDisplay(text)); }
    void clear() override { bar_->clearMessage(); }
    void showRunningScripts(int count) override;

    QLabel* runningScripts() const { return running_; }

  private:
    QStatusBar* bar_;
    QLabel* running_;
};

} // namespace robotenv
