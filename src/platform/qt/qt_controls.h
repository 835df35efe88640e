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

// A list whose horizontal scrolling reaches as far as it is told, and no
// further, whatever the width of its lines. It scrolls a line at a time.
class ExtentListWidget : public QListWidget {
  public:
    explicit ExtentListWidget(QWidget* parent) : QListWidget(parent) {
        setVerticalScrollMode(ScrollPerItem);
        setHorizontalExtent(0);
    }
    void setHorizontalExtent(int pixels);
    int horizontalExtent() const { return extent_; }

    // Scrolls to the bottom once the lines added in this turn of the event
    // loop are laid out: a burst of lines costs one layout, not one each.
    void scrollToBottomSoon();
    // At the bottom, or about to be.
    bool atBottom() const;

  protected:
    void updateGeometries() override;

  private:
    int extent_ = 0;
    bool bottomPending_ = false;
};

// A view at the bottom of its list follows new lines, as a terminal does; one
// that the operator scrolled up stays on the lines it shows.
class QtListBox : public ListBox, public QtControl {
  public:
    explicit QtListBox(ExtentListWidget* list) : QtControl(list), list_(list) {}

    void append(std::string_view line) override;
    int count() const override { return list_->count(); }
    std::string lineAt(int index) const override;
    void deleteAt(int index) override;
    void clear() override { list_->clear(); }
    void setScrollWidth(int pixels) override { list_->setHorizontalExtent(pixels); }

  private:
    ExtentListWidget* list_;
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
