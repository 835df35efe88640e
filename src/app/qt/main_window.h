// The server's one window: the event log, the user list, the "Multi-channel"
// check box, the command list and the edit line, placed by the size of the
// window font's characters.
#pragma once

#include "platform/qt/qt_controls.h"

#include <QWidget>

namespace robotenv {

struct Context;

class MainWindow : public QWidget {
    Q_OBJECT

  public:
    // Outer size, frame included.
    static constexpr int X_SIZE = 700;
    static constexpr int Y_SIZE = 300;

    // Builds the controls and hands them to the context.
    explicit MainWindow(Context& ctx);

    // Shows the window at its place on the screen.
    void showAtHome();
    // Another instance asked for us.
    void bringToFront();

    QLineEdit* edit() const { return edit_; }
    ExtentListWidget* userList() const { return userList_; }
    ExtentListWidget* eventLog() const { return eventLog_; }
    QComboBox* commandList() const { return commandList_; }
    QCheckBox* multiChannel() const { return multiChannel_; }

  protected:
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;
    // Tab does not move the focus between the controls.
    bool focusNextPrevChild(bool) override { return false; }

  private:
    Context& ctx_;
    QLineEdit* edit_;
    ExtentListWidget* userList_;
    ExtentListWidget* eventLog_;
    QComboBox* commandList_;
    QCheckBox* multiChannel_;
    QtEditLine editControl_;
    QtListBox userListControl_;
    QtComboBox commandListControl_;
    QtListBox eventLogControl_;
    QtCheckBox multiChannelControl_;
};

} // namespace robotenv
