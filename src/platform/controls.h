// The window's controls as the server logic uses them. The Qt window implements
// them with widgets; the headless front end and the tests use the in-memory
// versions in memory_controls.h.
#pragma once

#include <string>
#include <string_view>

namespace robotenv {

class Control {
  public:
    virtual ~Control() = default;
    virtual void setEnabled(bool enabled) = 0;
    virtual bool isEnabled() const = 0;
};

// An unsorted list of text lines: the event log and the user list.
class ListBox : public virtual Control {
  public:
    virtual void append(std::string_view line) = 0;
    virtual int count() const = 0;
    virtual std::string lineAt(int index) const = 0;
    virtual void deleteAt(int index) = 0;
    virtual void clear() = 0;
    virtual void setScrollWidth(int pixels) = 0;
};

// The sorted drop-down list of operator commands. Every entry carries an
// integer as item data.
class ComboBox : public virtual Control {
  public:
    // Inserts in sorted place (letter case ignored); returns the position or -1.
    virtual int addString(std::string_view text) = 0;
    virtual bool setItemData(int index, int data) = 0;
    // -1 when the index is out of range.
    virtual int itemData(int index) const = 0;
    virtual void setCurSel(int index) = 0;
    // -1 when nothing is selected.
    virtual int curSel() const = 0;
    virtual int count() const = 0;
    virtual std::string textAt(int index) const = 0;
    virtual void clear() = 0;
};

class EditLine : public virtual Control {
  public:
    // At most bound - 1 characters, as a buffer of `bound` bytes would hold.
    virtual std::string text(int bound) const = 0;
    virtual void setText(std::string_view text) = 0;
};

class CheckBox : public virtual Control {
  public:
    virtual bool isChecked() const = 0;
    virtual void setChecked(bool checked) = 0;
};

// The line at the foot of the window that tells the operator what came of
// what they just did, beside the number of scripts running.
class StatusBar {
  public:
    virtual ~StatusBar() = default;
    virtual void say(std::string_view text) = 0;
    virtual void clear() = 0;
    virtual void showRunningScripts(int count) = 0;
};

// The handles of the main window's controls, in the window's order.
struct Controls {
    EditLine* edit = nullptr;
    ListBox* userList = nullptr;
    ComboBox* commandList = nullptr;
    ListBox* eventLog = nullptr;
    CheckBox* multiChannel = nullptr;
    StatusBar* statusBar = nullptr;
    // Average character width of the window font, in pixels.
    int averageCharWidth = 8;
};

} // namespace robotenv
