// Controls that live in memory only: the headless front end's window, and the
// tests' view of what the logic did to the window.
#pragma once

#include "platform/controls.h"

#include <deque>
#include <string>
#include <vector>

namespace robotenv {

class MemoryControl : public virtual Control {
  public:
    void setEnabled(bool enabled) override { enabled_ = enabled; }
    bool isEnabled() const override { return enabled_; }

  private:
    bool enabled_ = false;
};

class MemoryListBox : public ListBox, public MemoryControl {
  public:
    void append(std::string_view line) override;
    int count() const override { return static_cast<int>(lines.size()); }
    std::string lineAt(int index) const override;
    void deleteAt(int index) override;
    void clear() override { lines.clear(); }
    void setScrollWidth(int pixels) override { scrollWidth = pixels; }

    // A deque: a full event log drops its first line for every line it
    // adds, which a vector would pay for by moving every other line.
    std::deque<std::string> lines;
    int scrollWidth = 0;

  private:
    // The storage of the first line, once deleted, for the next line added.
    std::string spare_;
};

class MemoryComboBox : public ComboBox, public MemoryControl {
  public:
    int addString(std::string_view text) override;
    bool setItemData(int index, int data) override;
    int itemData(int index) const override;
    void setCurSel(int index) override;
    int curSel() const override { return selection; }
    int count() const override { return static_cast<int>(entries.size()); }
    std::string textAt(int index) const override;
    void clear() override;

    struct Entry {
        std::string text;
        int data = 0;
    };
    std::vector<Entry> entries;
    int selection = -1;
};

class MemoryEditLine : public EditLine, public MemoryControl {
  public:
    std::string text(int bound) const override;
    void setText(std::string_view text) override { value = text; }

    std::string value;
};

class MemoryCheckBox : public CheckBox, public MemoryControl {
  public:
    bool isChecked() const override { return checked; }
    void setChecked(bool c) override { checked = c; }

    bool checked = false;
};

class MemoryStatusBar : public StatusBar {
  public:
    void say(std::string_view text) override { message = text; }
    void clear() override { message.clear(); }
    void showRunningScripts(int count) override { runningScripts = count; }

    std::string message;
    int runningScripts = 0;
};

// The five controls of a window and its status bar, wired into a set of handles.
struct MemoryWindow {
    MemoryEditLine edit;
    MemoryListBox userList;
    MemoryComboBox commandList;
    MemoryListBox eventLog;
    MemoryCheckBox multiChannel;
    MemoryStatusBar statusBar;

    MemoryWindow() { eventLog.setEnabled(true); }
    Controls handles() {
        Controls h;
        h.edit = &edit;
        h.userList = &userList;
        h.commandList = &commandList;
        h.eventLog = &eventLog;
        h.multiChannel = &multiChannel;
        h.statusBar = &statusBar;
        return h;
    }
};

} // namespace robotenv
