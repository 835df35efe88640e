// The server's one window: the event log, the user list and the panel of the
// scenario's checks, the "Multi-channel" check box, the command list and the
// edit line, laid out in units of the window font's character width; a menu
// that starts scripts, one that records the session, and a status bar. It
// shows the chat and the status line, and hands what the operator does to the
// logic.
#pragma once

#include "app/qt/checks_panel.h"
#include "app/qt/front_end.h"
#include "platform/qt/choice_combo_box.h"
#include "platform/qt/qt_controls.h"
#include "session/chat.h"
#include "session/status_line.h"

#include <QCheckBox>
#include <QLabel>
#include <QMainWindow>
#include <QSplitter>

namespace robotenv {

struct OperatorEvent;
class EditHistory;

class MainWindow : public QMainWindow, private ChatObserver, private StatusObserver {
    Q_OBJECT

  public:
    // Outer size at opening, frame included; the window grows from there and
    // never gets smaller.
    static constexpr int X_SIZE = 700;
    static constexpr int Y_SIZE = 300;

    // Builds the controls and shows the chat, the status line and the
    // scenario's checks in them from now on.
    explicit MainWindow(FrontEndParts parts);
    ~MainWindow() override;

    // Shows the window at its place on the screen.
    void showAtHome();
    // Another instance asked for us.
    void bringToFront();

    // The layout's unit of width, in pixels.
    int unit() const { return unit_; }

    QLineEdit* edit() const { return edit_; }
    ExtentListWidget* userList() const { return userList_; }
    ExtentListWidget* eventLog() const { return eventLog_; }
    QListWidget* checksList() const { return checksList_; }
    // Over the checks: their count, then the verdict.
    QLabel* checksHead() const { return checksHead_; }
    // Between the chat and the column of the checks, which the user widens.
    QSplitter* splitter() const { return splitter_; }
    ChoiceComboBox* commandList() const { return commandList_; }
    QCheckBox* multiChannel() const { return multiChannel_; }
    QAction* runScriptAction() const { return runScript_; }
    QAction* startRecordingAction() const { return startRecording_; }
    QAction* stopRecordingAction() const { return stopRecording_; }
    SessionRecording& recording() { return recording_; }
    QLabel* runningScripts() const { return runningScripts_; }
    QLabel* botState() const { return botState_; }
    QAction* stopScriptAction() const { return stopScript_; }
    QAction* dropConnectionAction() const { return dropConnection_; }
    QAction* saveLogAction() const { return saveLog_; }

  protected:
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void layOut();
    // The console's controls take input only while a bot is connected.
    void enableConsole(bool on);
    // The scenario's end: the title and the status bar say how it went.
    void showVerdict(std::string_view line, bool passed);
    void showLogLineOf(QListWidgetItem* row);
    void showScriptState();
    void chooseScript();
    void startScript(const QString& fileName);
    void chooseRecordingFile();
    void stopRecording();
    void showRecordingState();
    // The event of the entry chosen in the command list.
    const OperatorEvent* chosenEvent() const;
    void enter();
    // The log's lines, those chosen or all of them, to the clipboard.
    void copyLog(bool all);
    void showLogMenu(const QPoint& at);
    // Every line of the run so far, not only those shown, to a file the
    // user chooses.
    void saveLog();
    // PageUp, PageDown, Ctrl+Home and Ctrl+End in the edit line scroll the
    // log; false for any other key.
    bool scrollLogBy(const QKeyEvent& key);

    void logged(std::string_view line) override;
    void userListed(std::string_view line) override;
    void userUnlisted(int index) override;
    void userListCleared() override;
    void multiChannelChanged(bool on) override;
    void consoleOpened() override;
    void consoleClosed() override;
    void said(std::string_view text) override;
    void cleared() override;
    void runningScriptsChanged(int count) override;
    void botStateChanged() override;

    Chat& chat_;
    StatusLine& status_;
    Verdict& verdict_;
    OperatorConsole& console_;
    OperatorControls& controls_;
    SessionRecording& recording_;
    QLineEdit* edit_;
    ExtentListWidget* userList_;
    ExtentListWidget* eventLog_;
    QListWidget* checksList_;
    QLabel* checksHead_;
    ChoiceComboBox* commandList_;
    QCheckBox* multiChannel_;
    QAction* runScript_;
    EditHistory* history_;
    int unit_;
    QLabel* runningScripts_;
    QLabel* botState_;
    QAction* stopScript_;
    QAction* dropConnection_;
    ChecksPanel checksPanel_;
    QSplitter* splitter_;
    QAction* startRecording_;
    QAction* stopRecording_;
    QAction* saveLog_;
};

} // namespace robotenv
