/*
 * Tests the main window over a test World's chat, link, session, verdict and services. Windowed
 * builds the window over those parts. OpenConsole opens the console with no socket at all.
 * ServedWindow runs a real Server on loopback and connects a real TCP socket as the bot, pumping
 * the Qt event loop while it waits for the bot's bytes. The tests check the layout in Console
 * coordinates and how the controls are enabled around a connection. They also cover the event
 * log's following, scrolling, decoding and saving, the checks panel and verdict, scripts from the
 * menu and from drops, session recording, and keyboard use.
 */
#include "app/qt/main_window.h"
#include "commands/install.h"

#include "app/qt/kept_open_loop.h"
#include "app/qt/server.h"
#include "app/startup.h"
#include "commands/script/scenario.h"
#include "commands/operator/console.h"
#include "commands/operator/operator_controls.h"
#include "commands/recording/session_recording.h"
#include "platform/qt/qt_dialogs.h"
#include "platform/single_instance.h"
#include "session/log.h"
#include "support/fakes.h"

#include <QAbstractItemView>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyleOptionComboBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>

namespace robotenv {

namespace {

// A window over a server's parts, with the fakes under them.
struct Windowed : test::World {
    // A real clock, so the recording's pauses follow the test's own pace;
    // theSessionIsRecordedFromTheMenu drops those lines for that reason.
    SystemClock clock;
    // Members are built in declaration order after the World base. The recording and controls
    // therefore exist before the window, which is handed references to them.
    SessionRecording recording{chat, link, services, clock};
    OperatorControls controls{chat, link, session, verdict, services, status};
    MainWindow window{{chat, status, verdict, console, recording, controls}};

    // The server's boxes go to `boxes` from now on.
    void showBoxesIn(Dialogs& boxes) {
        // Both the services and the link are pointed at the same boxes, so a box raised through
        // either one is recorded in the same place.
        services.dialogs = &boxes;
        link.dialogs = &boxes;
    }
};

// A window whose console is open, as when a bot has connected, on parts that
// send nowhere.
struct OpenConsole : Windowed {
    // Opening the console directly enables it as a connection would, so edit-line tests run
    // without any socket.
    OpenConsole() { chat.openConsole(); }

    void choose(const QString& label) {
        // An unknown label gives findText -1, which leaves the list with no current entry.
        window.commandList()->setCurrentIndex(window.commandList()->findText(label));
    }
    void enter(const QString& text) {
        // The Return goes through the edit's key handling and its Enter filter, as a user's key
        // would.
        window.edit()->setText(text);
        QTest::keyClick(window.edit(), Qt::Key_Return);
    }
};

// A server with the window, listening on loopback, and a bot that logs in.
class ServedWindow : public Windowed {
  public:
    // The window's own: the scenario's end leaves it open.
    KeptOpenLoop loop;

    // The loop and unclaimed_ are members declared before server_, so they are built before this
    // body makes the Server and destroyed after it.
    ServedWindow() {
        // The Server is given the parts as a ScriptScope, plus the window's kept-open loop, an
        // empty callback and default options.
        server_ = std::make_unique<Server>(ScriptScope{chat, link, session, verdict, services},
                                           status, loop, unclaimed_, std::function<void()>{},
                                           Options{});
        // Set in network byte order, and before StartListening, which binds the listening socket.
        link.bindAddress = htonl(INADDR_LOOPBACK);
        // connectBot reads the bound address back from the listening socket, so the test never
        // assumes a fixed port.
        started_ = StartListening(session, 0, {});
    }
    // hangUp leaves -1 behind, so a bot that has already hung up is not closed a second time.
    ~ServedWindow() {
        if (bot_ >= 0)
            ::close(bot_);
    }

    bool connectBot() {
        sockaddr_in sa{};
        socklen_t len = sizeof sa;
        ::getsockname(link.listenSocket, reinterpret_cast<sockaddr*>(&sa), &len);
        // The socket is made before started_ is checked, so the destructor closes it even when
        // listening failed.
        bot_ = ::socket(AF_INET, SOCK_STREAM, 0);
        // A blocking connect on loopback completes once the kernel queues it for the listener,
        // before the server has accepted in the event loop.
        return started_ && ::connect(bot_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0;
    }
    bool logIn() {
        // The server's first bytes end with "]". Only after that does the bot send its opening
        // bytes, then a name and a password at their prompts. The login counts as done once a 1007
        // CHANNEL line has arrived.
        if (!connectBot() || !waitFor("]"))
            return false;
        send("\x03\x04");
        if (!waitFor("Username:"))
            return false;
        send("bot\r\n");
        if (!waitFor("Password:"))
            return false;
        send("pw\r\n");
        return waitFor("1007 CHANNEL");
    }
    // Sent at once on the bot's socket; the server reads the bytes only when the Qt loop runs, as
    // waitFor does.
    void send(const std::string& bytes) { ::send(bot_, bytes.data(), bytes.size(), 0); }
    // Closing from the bot's side gives the server end of file, which is how a bot leaving is
    // tested.
    void hangUp() {
        ::close(bot_);
        bot_ = -1;
    }
    // Handles events until the bot has received `text`.
    bool waitFor(const std::string& text) {
        // Thirty seconds, after which the warning shows everything received so far.
        QDeadlineTimer deadline(30000);
        // received_ holds every byte since the connection and is never cleared. Text split across
        // reads is found, and text that arrived earlier satisfies a later wait at once.
        while (received_.find(text) == std::string::npos) {
            if (deadline.hasExpired()) {
                qWarning("the bot received only: %s", received_.c_str());
                return false;
            }
            // The server sends what a turn produced when the loop goes to wait.
            QEventLoop turn;
            QTimer::singleShot(5, &turn, &QEventLoop::quit);
            turn.exec();
            char buf[4096];
            // MSG_DONTWAIT keeps recv from blocking the loop; with nothing there, or the peer
            // gone, n is not positive and nothing is appended.
            ssize_t n = ::recv(bot_, buf, sizeof buf, MSG_DONTWAIT);
            if (n > 0)
                received_.append(buf, static_cast<std::size_t>(n));
        }
        return true;
    }

  private:
    // Handed to the Server by reference, so it is declared before server_ and outlives it.
    SingleInstance unclaimed_{"unused"};
    std::unique_ptr<Server> server_;
    bool started_ = false;
    int bot_ = -1;
    std::string received_;
};

// Rectangles are compared in the Console widget's coordinates, so the window frame and menu bar do
// not enter the numbers.
QRect InConsole(const QWidget* control) {
    return QRect(control->mapTo(control->window()->findChild<QWidget*>("Console"), QPoint(0, 0)),
                 control->size());
}

} // namespace

// QtTest runs each private slot as one test. The slot ending in _data gives rows to the test of
// the same name.
class MainWindowTest : public QObject {
    Q_OBJECT

  private slots:
    void captionsLabelsAndUserEntriesFitTheirControls();
    void opensWithThePartsInTheirPlaces();
    void growingGivesTheRoomToTheLogAndTheEditLine();
    void windowOpensAtItsPlaceWithItsIcon();
    void consoleIsEnabledWhileABotIsConnected();
    void closingAsksOnlyWhileABotIsConnected();
    void closeQuestionHasNoAsDefaultAndTheStopIcon();
    void eventLogKeepsItsLastNinetyLines();
    void eventLogFollowsNewLinesOnlyAtItsBottom();
    void eventLogScrollsSidewaysOnlyForLinesThatDoNotFit();
    void eventLogFollowsAfterTheWindowIsShrunk();
    void checksPanelFollowsTheScenario();
    void theVerdictStaysInSightUntilTheWindowIsClosed();
    void theUserListKeepsItsPlaceAsUsersJoin();
    void everyControlIsReachedByTheKeyboard();
    void logLinesShowTheirUtf8AndKeepTheirFieldsInOrder();
    void theLogsLinesAreChosenAndCopied();
    void theLogIsSavedWholeToTheChosenFile_data();
    void theLogIsSavedWholeToTheChosenFile();
    void theStatusBarShowsThePortAndTheBotWhichTheMenusStopAndDrop();
    void scriptsAreNamedAsTheUserWouldWriteThem();
    void backgroundClickTogglesTheFocus();
    void editLineScrollsAndTakesAWholeLinesText();
    void choosingAnEventShowsItsFieldsAndMovesTheFocus();
    void upAndDownRecallTheTextsEntered();
    void aDroppedEventIsSaidInTheStatusBar();
    void scriptsStartFromTheMenuAndFromADrop();
    void theSessionIsRecordedFromTheMenu();
};

// Four long entries and forty more users overflow the user list so its scroll bar shows. Each long
// entry must still fit beside it, with a margin on both sides.
void MainWindowTest::captionsLabelsAndUserEntriesFitTheirControls() {
    OpenConsole c;
    MainWindow& window = c.window;
    const QStringList entries = {
        "winbot2_winbot2 [CHAT]",
        "abcdefghijklmno [ABCDEFG]",
        "Operator_Bot_99 [STAR2XP]",
        "Mary-Jane_Smith [W3XP123]",
    };
    for (const QString& entry : entries)
        window.userList()->addItem(entry);
    for (int i = 0; i < 40; ++i)
        window.userList()->addItem("user" + QString::number(i) + " [CHAT]");
    window.showAtHome();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QCheckBox* check = window.multiChannel();
    // The check box is at least as wide as it asks to be, so its caption is not cut.
    QVERIFY(check->sizeHint().width() <= check->width());

    QComboBox* list = window.commandList();
    // The option is set up as the combo paints itself, so the edit field's rect leaves out the
    // arrow button.
    QStyleOptionComboBox option;
    option.initFrom(list);
    option.frame = list->hasFrame();
    const QRect field = list->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                      QStyle::SC_ComboBoxEditField, list);
    // Every one of the sixteen labels must fit that field, not just the combo's whole width.
    QCOMPARE(list->count(), 16);
    for (int i = 0; i < list->count(); ++i)
        QVERIFY2(list->fontMetrics().horizontalAdvance(list->itemText(i)) <= field.width(),
                 qPrintable(list->itemText(i)));

    // The scroll bar is there, and an entry's text keeps a margin on each side.
    ExtentListWidget* users = window.userList();
    QVERIFY(users->verticalScrollBar()->isVisible());
    // One pixel more than the style's focus frame margin, taken on each side of the text.
    const int margin = users->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1;
    for (const QString& entry : entries)
        QVERIFY2(users->fontMetrics().horizontalAdvance(entry) + 2 * margin <=
                     users->viewport()->width(),
                 qPrintable(entry));
}

void MainWindowTest::opensWithThePartsInTheirPlaces() {
    Windowed parts;
    MainWindow& window = parts.window;
    window.showAtHome();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // h is the text height and w the window's unit. h15 is one and a half heights, truncated: for
    // example, h = 13 gives 19.
    const int h = window.fontMetrics().height();
    const int w = window.unit();
    const int h15 = static_cast<int>(h * 1.5);
    QVERIFY(w >= window.fontMetrics().averageCharWidth());
    const QSize console = window.findChild<QWidget*>("Console")->size();

    const QRect log = InConsole(window.eventLog());
    const QRect check = InConsole(window.multiChannel());
    const QRect list = InConsole(window.commandList());
    const QRect users = InConsole(window.userList());
    const QRect edit = InConsole(window.edit());
    // The log on the left, from the top.
    QCOMPARE(log.topLeft(), QPoint(w, 15));
    // The column to its right: the check box, the command list below it.
    QCOMPARE(check.topLeft(), QPoint(log.right() + 1 + 5, 15));
    QCOMPARE(check.size(), QSize(16 * w - 5, h15));
    QCOMPARE(list.topLeft(), QPoint(check.left(), 2 * h + 10));
    QCOMPARE(list.width(), 16 * w - 5);
    // The closed combo and its maxVisibleItems rows of text height together stay within eight text
    // heights.
    QVERIFY(list.height() + window.commandList()->maxVisibleItems() * h <= 8 * h);
    // The user list beside it; past the splitter, the column of the checks at
    // the right edge, its head over its rows, as high as the log.
    const QRect head = InConsole(window.checksHead());
    const QRect checks = InConsole(window.checksList());
    QCOMPARE(users.topLeft(), QPoint(check.right() + 1 + 5, 15));
    QVERIFY(users.width() >= 16 * w);
    QCOMPARE(users.bottom(), log.bottom());
    QCOMPARE(head.topLeft(), QPoint(users.right() + 1 + 5, 15));
    QCOMPARE(checks.left(), head.left());
    QVERIFY(checks.top() > head.bottom());
    // right() is left + width - 1, so the checks end one unit in from the Console's right edge.
    QCOMPARE(checks.right(), console.width() - w - 1);
    QCOMPARE(checks.bottom(), log.bottom());
    QVERIFY(checks.width() >= 20 * w);
    QCOMPARE(window.checksHead()->text(), QString("0 checks: 0 passed, 0 failed, 0 waiting"));
    // The edit line across the bottom, under the log.
    QCOMPARE(edit.topLeft(), QPoint(w, log.bottom() + 1 + 5));
    QCOMPARE(edit.size(), QSize(console.width() - 2 * w, h15));
    QCOMPARE(edit.bottom(), console.height() - 5 - 1);

    QCOMPARE(window.multiChannel()->text(), QString("&Multi-channel"));
    // Before any bot the console is off and the log on.
    QVERIFY(!window.edit()->isEnabled());
    QVERIFY(!window.userList()->isEnabled());
    QVERIFY(!window.commandList()->isEnabled());
    QVERIFY(!window.multiChannel()->isEnabled());
    QVERIFY(window.eventLog()->isEnabled());
}

void MainWindowTest::growingGivesTheRoomToTheLogAndTheEditLine() {
    Windowed parts;
    MainWindow& window = parts.window;
    window.showAtHome();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QSize opening = window.size();
    const QRect log = InConsole(window.eventLog());
    const QRect check = InConsole(window.multiChannel());
    const QRect users = InConsole(window.userList());
    const QRect checks = InConsole(window.checksList());
    const QRect edit = InConsole(window.edit());

    // The window grows by 500 by 400. The log takes all of the extra width and height, and the
    // edit line moves down 400 and widens 500.
    const QSize more(500, 400);
    window.resize(opening + more);
    QTRY_COMPARE(window.size(), opening + more);
    QTRY_COMPARE(InConsole(window.eventLog()), log.adjusted(0, 0, more.width(), more.height()));
    QCOMPARE(InConsole(window.edit()),
             edit.adjusted(0, more.height(), more.width(), more.height()));
    // The right-hand column only moves right by the extra width.
    QCOMPARE(InConsole(window.multiChannel()), check.translated(more.width(), 0));
    // The user list and the checks grow in height only.
    QCOMPARE(InConsole(window.userList()),
             QRect(users.topLeft() + QPoint(more.width(), 0), users.size() + QSize(0, more.height())));
    QCOMPARE(InConsole(window.checksList()),
             QRect(checks.topLeft() + QPoint(more.width(), 0),
                   checks.size() + QSize(0, more.height())));

    // The checks widened by the user keep their width as the window changes.
    QSplitter* splitter = window.splitter();
    // One hundred pixels move from the splitter's first pane to its second, the checks' side.
    const QList<int> wider = {splitter->sizes()[0] - 100, splitter->sizes()[1] + 100};
    splitter->setSizes(wider);
    window.resize(opening + more + QSize(50, 0));
    QTRY_COMPARE(window.size(), opening + more + QSize(50, 0));
    // After the window widens by 50, the checks keep the width the user gave them; QTRY waits for
    // the posted layout.
    QTRY_COMPARE(splitter->sizes()[1], wider[1]);
    // The split is put back, so the final comparison with the opening rects holds.
    splitter->setSizes({splitter->sizes()[0] + 100, wider[1] - 100});

    // It does not get smaller than it opened.
    window.resize(350, 180);
    QTRY_COMPARE(window.size(), opening);
    QCOMPARE(InConsole(window.edit()), edit);
    QCOMPARE(InConsole(window.userList()), users);
}

void MainWindowTest::windowOpensAtItsPlaceWithItsIcon() {
    Windowed parts;
    MainWindow& window = parts.window;
    window.showAtHome();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.windowTitle(), QString("Robot testing environment (v0.91)"));
    // The frame geometry includes the window's frame, so these are the outer size and position.
    QCOMPARE(window.frameGeometry().size(), QSize(700, 300));
    QCOMPARE(window.frameGeometry().topLeft(), QPoint(200, 100));

    QImage icon = window.windowIcon().pixmap(32, 32).toImage();
    QCOMPARE(icon.size(), QSize(32, 32));
    // Four pixels on the icon's outline must be black. Pixel (3, 3) must be transparent and pixel
    // (15, 20) grey.
    for (QPoint frame : {QPoint(0, 0), QPoint(1, 16), QPoint(31, 31), QPoint(16, 30)})
        QCOMPARE(icon.pixelColor(frame), QColor(Qt::black));
    QCOMPARE(icon.pixelColor(3, 3).alpha(), 0);
    QCOMPARE(icon.pixelColor(15, 20), QColor(192, 192, 192));
}

void MainWindowTest::consoleIsEnabledWhileABotIsConnected() {
    ServedWindow served;
    MainWindow& window = served.window;
    test::FakeDialogs dialogs;
    served.showBoxesIn(dialogs);
    // QTRY spins the event loop, which is where the server takes the connection. The console turns
    // on with the connection, before any login.
    QVERIFY(served.connectBot());
    QTRY_VERIFY(window.edit()->isEnabled());
    QVERIFY(window.commandList()->isEnabled());
    QVERIFY(window.multiChannel()->isEnabled());
    QVERIFY(window.userList()->isEnabled());
    QCOMPARE(window.commandList()->count(), 16);
    QCOMPARE(window.commandList()->currentText(), QString("Information"));
    QCOMPARE(window.edit()->placeholderText(), QString("TEXT"));
    QVERIFY(window.multiChannel()->isChecked());

    // Text half typed when the bot leaves is cleared along with the command list and the
    // placeholder.
    window.edit()->setText("half typed");
    served.hangUp();
    QTRY_VERIFY(!window.edit()->isEnabled());
    QVERIFY(!window.commandList()->isEnabled());
    QVERIFY(!window.multiChannel()->isEnabled());
    QVERIFY(!window.userList()->isEnabled());
    QCOMPARE(window.commandList()->count(), 0);
    QCOMPARE(window.edit()->text(), QString());
    QCOMPARE(window.edit()->placeholderText(), QString());
    QVERIFY(window.eventLog()->isEnabled());
    // The log's last line reports the connection as closed, and no box is raised for a bot
    // leaving.
    QVERIFY(served.chat.logLines().back().find("closed") != std::string::npos);
    QVERIFY(dialogs.boxes.empty());
}

void MainWindowTest::closingAsksOnlyWhileABotIsConnected() {
    Windowed parts;
    MainWindow& window = parts.window;
    test::FakeDialogs dialogs;
    parts.showBoxesIn(dialogs);

    window.show();
    // With no bot the window closes without asking.
    QVERIFY(window.close());
    QVERIFY(dialogs.boxes.empty());

    // A bot socket set, with no login yet, is enough for the question to be asked.
    parts.link.botSocket = 42; // connected, not yet logged in
    // No keeps the window open, so close() returns false; Yes closes it. Each close asks once,
    // which makes two boxes.
    for (bool yes : {false, true}) {
        window.show();
        dialogs.answer = yes;
        QCOMPARE(window.close(), yes);
        QCOMPARE(window.isVisible(), !yes);
    }
    QCOMPARE(dialogs.boxes.size(), std::size_t(2));
    QCOMPARE(dialogs.boxes[0].text, std::string("There is an active bot connection.  Closing this "
                                                "server\nwill disconnect the bot.  Do you wish to "
                                                "continue?"));
    QVERIFY(dialogs.boxes[0].icon == BoxIcon::Stop);
}

void MainWindowTest::closeQuestionHasNoAsDefaultAndTheStopIcon() {
    QWidget owner;
    QtDialogs dialogs(&owner);
    bool checked = false;
    // askYesNo shows a modal box and runs its own loop. The zero-time timer fires inside that
    // loop, checks the active modal box and clicks its default button. Since the default is No,
    // askYesNo returns false.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box != nullptr);
        QCOMPARE(box->windowTitle(), QString("Robot testing environment (v0.91)"));
        QCOMPARE(box->text(), QString("Really?"));
        QCOMPARE(box->icon(), QMessageBox::Critical);
        QCOMPARE(box->defaultButton(), box->button(QMessageBox::No));
        checked = true;
        box->defaultButton()->click();
    });
    QVERIFY(!dialogs.askYesNo("Really?", BoxIcon::Stop));
    QVERIFY(checked);
}

void MainWindowTest::eventLogKeepsItsLastNinetyLines() {
    Windowed parts;
    MainWindow& window = parts.window;
    for (int i = 1; i <= 91; ++i)
        LogF(parts.chat, "line %d", i);
    QCOMPARE(window.eventLog()->count(), 90);
    QCOMPARE(window.eventLog()->item(0)->text(), QString("line 2"));
    QCOMPARE(window.eventLog()->item(89)->text(), QString("line 91"));

    // Bytes that are no UTF-8 are shown as Latin-1 and read back unchanged.
    Log(parts.chat, "caf\xe9 100%");
    // 0xE9 alone is no UTF-8, so the item shows it as Latin-1, while the chat's own record keeps
    // the bytes.
    QCOMPARE(window.eventLog()->item(89)->text(), QString::fromLatin1("caf\xe9 100%"));
    QCOMPARE(parts.chat.logLines()[89], std::string("caf\xe9 100%"));
}

void MainWindowTest::eventLogFollowsNewLinesOnlyAtItsBottom() {
    Windowed parts;
    MainWindow& window = parts.window;
    window.showAtHome();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    ExtentListWidget* log = window.eventLog();
    // A line is shown when exactly one item has that text and its whole rect lies inside the
    // viewport.
    const auto shown = [log](const QString& text) {
        const QList<QListWidgetItem*> items = log->findItems(text, Qt::MatchExactly);
        return items.size() == 1 &&
               log->viewport()->rect().contains(log->visualItemRect(items.front()));
    };
    // The text of the item at the viewport's top-left corner.
    const auto top = [log] { return log->itemAt(0, 0)->text(); };

    for (int i = 1; i <= 40; ++i)
        LogF(parts.chat, "line %d", i);
    QTRY_VERIFY(shown("line 40"));

    // Scrolled up, the view keeps its lines, also as the oldest are dropped.
    log->verticalScrollBar()->setValue(10);
    QCOMPARE(top(), QString("line 11"));
    for (int i = 41; i <= 100; ++i)
        LogF(parts.chat, "line %d", i);
    QCOMPARE(log->count(), kEventLogLines);
    // A short wait lets any posted scroll happen before the check that none did.
    QTest::qWait(20);
    QCOMPARE(top(), QString("line 11"));
    QVERIFY(!shown("line 100"));

    // Back at the bottom, it follows again.
    log->scrollToBottom();
    LogF(parts.chat, "line 101");
    QTRY_VERIFY(shown("line 101"));
}

void MainWindowTest::eventLogScrollsSidewaysOnlyForLinesThatDoNotFit() {
    Windowed parts;
    MainWindow& window = parts.window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    ExtentListWidget* log = window.eventLog();
    QScrollBar* bar = log->horizontalScrollBar();
    // Twenty short lines need no sideways scrolling, so the horizontal bar stays hidden.
    for (int i = 0; i < 20; ++i)
        Log(parts.chat, "a line that fits " + std::to_string(i));
    QTest::qWait(10);
    QVERIFY(!bar->isVisible());

    // A long line: the bar shows, reaches the line's end, and an arrow moves
    // it a few characters.
    const std::string longLine = "long " + std::string(400, 'x') + " end";
    Log(parts.chat, longLine);
    QTest::qWait(10);
    QVERIFY(bar->isVisible());
    const int chars = log->fontMetrics().averageCharWidth();
    // One arrow step moves three average character widths.
    QCOMPARE(bar->singleStep(), 3 * chars);
    // The bar's range plus the visible width covers the long line's whole advance, so its end can
    // be reached.
    QVERIFY(bar->maximum() + log->viewport()->width() >=
            log->fontMetrics().horizontalAdvance(QString::fromStdString(longLine)));
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    QCOMPARE(bar->value(), 3 * chars);
    // Never shortened with "...".
    QCOMPARE(log->textElideMode(), Qt::ElideNone);

    // Once the long line has left the log, the bar goes.
    for (int i = 0; i < kEventLogLines; ++i)
        Log(parts.chat, "short " + std::to_string(i));
    QTest::qWait(10);
    QVERIFY(!bar->isVisible());

    // A line cut inside its last character shows the characters before it.
    Log(parts.chat, "caf\xc3\xa9 \xe2\x82");
    QCOMPARE(log->item(log->count() - 1)->text(), QString::fromUtf8("caf\xc3\xa9 "));
}

void MainWindowTest::eventLogFollowsAfterTheWindowIsShrunk() {
    Windowed parts;
    MainWindow& window = parts.window;
    window.showAtHome();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    ExtentListWidget* log = window.eventLog();
    const auto shown = [log](const QString& text) {
        const QList<QListWidgetItem*> items = log->findItems(text, Qt::MatchExactly);
        // In view from top to bottom; a line wider than the view is scrolled to.
        const QRect rect = log->visualItemRect(items.front());
        return items.size() == 1 && rect.top() >= 0 && rect.bottom() < log->viewport()->height();
    };
    const QSize opening = window.size();
    // The log is filled while the window is larger, then the window goes back to its opening size;
    // the last line must stay in view.
    window.resize(opening + QSize(300, 300));
    for (int i = 1; i <= 60; ++i)
        LogF(parts.chat, "line %d", i);
    QTRY_VERIFY(shown("line 60"));
    window.resize(opening);
    QTRY_COMPARE(window.size(), opening);
    QTRY_VERIFY(shown("line 60"));
    // A longer line after the shrink must also come into view.
    LogF(parts.chat, "Connection from 10.0.0.1 closed: the bot disconnected");
    QTRY_VERIFY(shown("Connection from 10.0.0.1 closed: the bot disconnected"));
}

void MainWindowTest::backgroundClickTogglesTheFocus() {
    Windowed parts;
    MainWindow& window = parts.window;
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // The console opening in the active window takes the keyboard.
    window.edit()->setEnabled(true);
    window.commandList()->setEnabled(true);
    QTRY_VERIFY(window.edit()->hasFocus());

    QWidget* console = window.findChild<QWidget*>("Console");
    // Three pixels right of the log, inside the 5-pixel gap before the next column, and 3 from the
    // top, where no control lies.
    const QPoint background(InConsole(window.eventLog()).right() + 3, 3);
    // Each click on that background moves the focus between the edit line and the command list.
    QTest::mouseClick(console, Qt::LeftButton, {}, background);
    QTRY_VERIFY(window.commandList()->hasFocus());
    QTest::mouseClick(console, Qt::LeftButton, {}, background);
    QTRY_VERIFY(window.edit()->hasFocus());
}

void MainWindowTest::editLineScrollsAndTakesAWholeLinesText() {
    OpenConsole c;
    c.window.show();
    // Three hundred keys are typed, but the edit takes only kEditLineLength characters.
    QTest::keyClicks(c.window.edit(), QString(300, 'W'));
    QCOMPARE(c.window.edit()->text(), QString(kEditLineLength, 'W'));
    // The text is wider than the edit, so the line scrolls instead of growing.
    QVERIFY(c.window.edit()->fontMetrics().horizontalAdvance(c.window.edit()->text()) >
            c.window.edit()->width());
}

void MainWindowTest::choosingAnEventShowsItsFieldsAndMovesTheFocus() {
    OpenConsole c;
    MainWindow& window = c.window;
    ChoiceComboBox* list = window.commandList();
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QCOMPARE(window.edit()->placeholderText(), QString("TEXT"));

    // Typed letters and arrows step through the list and keep the keys there;
    // Enter finishes the choice.
    struct Choice {
        const char* typed;
        QString label;
        QString placeholder;
    };
    // Typing "ti" selects Time, "l" Leave and "k" Kick, each with its own placeholder. Time's
    // placeholder is the no-text text.
    const Choice choices[] = {
        {"ti", "Time", QString::fromUtf8(kNoTextNeeded.data(), kNoTextNeeded.size())},
        {"l", "Leave", "NAME"},
        {"k", "Kick", "NAME ACTOR [REASON]"},
    };
    for (const Choice& choice : choices) {
        list->setFocus();
        QTRY_VERIFY(list->hasFocus());
        // The keys stay in the list while it steps, and Return hands the focus to the edit.
        QTest::keyClicks(list, choice.typed);
        QCOMPARE(list->currentText(), choice.label);
        QCOMPARE(window.edit()->placeholderText(), choice.placeholder);
        QVERIFY(list->hasFocus());
        QTest::keyClick(list, Qt::Key_Return);
        QTRY_VERIFY(window.edit()->hasFocus());
        // Let the list's type-ahead forget the letters.
        QTest::qWait(QApplication::keyboardInputInterval() + 50);
    }

    // An entry taken from the open list is a choice at once.
    list->setFocus();
    QTRY_VERIFY(list->hasFocus());
    // The popup path: taking an entry there sets it and moves the focus at once.
    list->showPopup();
    QAbstractItemView* popup = list->view();
    QTRY_VERIFY(popup->isVisible());
    popup->setCurrentIndex(list->model()->index(list->findText("Talk"), 0));
    QTest::keyClick(popup, Qt::Key_Return);
    QCOMPARE(list->currentText(), QString("Talk"));
    QCOMPARE(window.edit()->placeholderText(), QString("NAME FLAGS TEXT"));
    QTRY_VERIFY(window.edit()->hasFocus());
}

void MainWindowTest::upAndDownRecallTheTextsEntered() {
    OpenConsole c;
    QLineEdit* edit = c.window.edit();
    c.window.show();
    // Raw text that is no protocol line is only logged.
    c.choose("Raw");
    // Sixty distinct notes are entered, then "note 59" again and then an empty line.
    for (int i = 0; i < 60; ++i)
        c.enter("note " + QString::number(i));
    c.enter("note 59");
    c.enter("");
    QCOMPARE(edit->text(), QString());

    QTest::keyClicks(edit, "draft");
    // The draft typed before Up is kept and comes back after the last Down. Another Down leaves it
    // there.
    QTest::keyClick(edit, Qt::Key_Up);
    QCOMPARE(edit->text(), QString("note 59"));
    QTest::keyClick(edit, Qt::Key_Up);
    // One Up past "note 59" gives "note 58", so the repeated entry and the empty one were not kept
    // as entries of their own.
    QCOMPARE(edit->text(), QString("note 58"));
    QTest::keyClick(edit, Qt::Key_Down);
    QCOMPARE(edit->text(), QString("note 59"));
    QTest::keyClick(edit, Qt::Key_Down);
    QCOMPARE(edit->text(), QString("draft"));
    QTest::keyClick(edit, Qt::Key_Down);
    QCOMPARE(edit->text(), QString("draft"));

    // Seventy Ups stop at the oldest entry, "note 0", so all sixty notes are kept.
    for (int i = 0; i < 70; ++i)
        QTest::keyClick(edit, Qt::Key_Up);
    QCOMPARE(edit->text(), QString("note 0"));
}

void MainWindowTest::aDroppedEventIsSaidInTheStatusBar() {
    OpenConsole c;
    c.window.show();
    const int logged = c.window.eventLog()->count();
    c.choose("Talk");
    // "Bob 10" lacks the TEXT field Talk needs. The status bar says so, the text stays for
    // editing, and nothing is logged.
    c.enter("Bob 10");
    QCOMPARE(c.window.statusBar()->currentMessage(),
             QString("Talk needs NAME FLAGS TEXT: nothing was sent"));
    QCOMPARE(c.window.edit()->text(), QString("Bob 10"));
    QCOMPARE(c.window.eventLog()->count(), logged);

    // The next event that is taken clears it.
    c.choose("Raw");
    c.enter("a note");
    QCOMPARE(c.window.statusBar()->currentMessage(), QString());
}

void MainWindowTest::scriptsStartFromTheMenuAndFromADrop() {
    QTemporaryDir dir;
    // Writes the file and returns its path. The QFile closes the file when it is destroyed at the
    // lambda's end.
    const auto script = [&dir](const QString& name, const QByteArray& text) {
        QFile file(dir.filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write(text);
        return file.fileName();
    };
    // The menu script pauses in its middle, so it is still running when the second script is
    // dropped.
    const QString fromMenu = script("menu.txt", "2000 from the menu\n/s 400\n2000 menu done\n");
    const QString dropped = script("drop.txt", "2000 dropped here\n");

    ServedWindow served;
    MainWindow& window = served.window;
    const auto chooseInDialog = [&window](const QString& file) {
        // The timer is set before the trigger, so it fires while the dialog opened by the action
        // is up; it picks the file and accepts.
        QTimer::singleShot(0, [&window, file] {
            auto* dialog = window.findChild<QFileDialog*>();
            QVERIFY(dialog != nullptr);
            dialog->selectFile(file);
            static_cast<QDialog*>(dialog)->accept();
        });
        window.runScriptAction()->trigger();
    };

    // No bot: the menu item is off and says why; a dropped file starts nothing.
    QMenu* menu = nullptr;
    // The Script menu is found by its title.
    for (QMenu* m : window.findChildren<QMenu*>())
        if (m->title() == "&Script")
            menu = m;
    QVERIFY(menu != nullptr);
    // aboutToShow is emitted without opening the menu, so the action's state and tooltip are
    // brought up to date.
    emit menu->aboutToShow();
    QVERIFY(!window.runScriptAction()->isEnabled());
    QCOMPARE(window.runScriptAction()->toolTip(),
             QString("A bot must be logged in to run a script"));
    QMimeData early;
    early.setUrls({QUrl::fromLocalFile(fromMenu)});
    // A drag and a drop before any login: the status bar gives the reason and no script starts.
    QDragEnterEvent earlyEnter(QPoint(10, 10), Qt::CopyAction, &early, Qt::LeftButton,
                               Qt::NoModifier);
    QApplication::sendEvent(&window, &earlyEnter);
    QDropEvent earlyDrop(QPointF(10, 10), Qt::CopyAction, &early, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &earlyDrop);
    QCOMPARE(window.statusBar()->currentMessage(),
             QString("A bot must be logged in to run a script"));
    QCOMPARE(window.runningScripts()->text(), QString("No script running"));

    QVERIFY(served.logIn());
    emit menu->aboutToShow();
    QVERIFY(window.runScriptAction()->isEnabled());
    chooseInDialog(fromMenu);
    QCOMPARE(window.statusBar()->currentMessage(), "Started script " + fromMenu);
    QCOMPARE(window.runningScripts()->text(), QString("1 script running"));
    QVERIFY(served.waitFor("2000 from the menu\r\n"));
    const LineRing& lines = served.chat.logLines();
    // The loading line is the one before the log's last.
    QCOMPARE(lines[lines.size() - 2], "operator: loading script " + fromMenu.toStdString());

    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(dropped)});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &enter);
    // With the bot logged in, the window accepts the dragged file and then the drop.
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &drop);
    QVERIFY(drop.isAccepted());
    QVERIFY(served.waitFor("2000 dropped here\r\n"));
    QVERIFY(served.waitFor("2000 menu done\r\n"));
    QTRY_COMPARE(window.runningScripts()->text(), QString("No script running"));
}

void MainWindowTest::theSessionIsRecordedFromTheMenu() {
    QTemporaryDir dir;
    const QString scene = dir.filePath("scene.txt");
    ServedWindow served;
    MainWindow& window = served.window;
    // Before any recording there is nothing to stop.
    QVERIFY(!window.stopRecordingAction()->isEnabled());

    // The save dialog is answered from inside its own loop, as with the script dialog above.
    QTimer::singleShot(0, [&window, scene] {
        auto* dialog = window.findChild<QFileDialog*>();
        QVERIFY(dialog != nullptr);
        QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
        dialog->selectFile(scene);
        static_cast<QDialog*>(dialog)->accept();
    });
    window.startRecordingAction()->trigger();
    QCOMPARE(window.statusBar()->currentMessage(), "Recording to " + scene);
    QVERIFY(window.stopRecordingAction()->isEnabled());

    // Logs in, joins Alice through the console and unticks multi-channel, which starts ticked.
    // Then the bot says pong, which the log shows as a channel line.
    QVERIFY(served.logIn());
    window.commandList()->setCurrentIndex(window.commandList()->findText("Join"));
    window.edit()->setText("Alice 0 CHAT");
    QTest::keyClick(window.edit(), Qt::Key_Return);
    QVERIFY(served.waitFor("1002 JOIN Alice 0000 [CHAT]\r\n"));
    window.multiChannel()->click();
    served.send("pong\r\n");
    QTRY_COMPARE(window.eventLog()->item(window.eventLog()->count() - 1)->text(),
                 QString("Public Chat 1: <bot> pong"));

    window.stopRecordingAction()->trigger();
    QCOMPARE(window.statusBar()->currentMessage(), QString("Recording stopped"));
    QVERIFY(!window.stopRecordingAction()->isEnabled());

    QFile file(scene);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The first line is a header, and the trailing newline leaves an empty last element after the
    // split.
    QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
    QVERIFY(lines.front().startsWith("# Recorded on "));
    lines.removeFirst();
    // The pauses depend on how fast the test ran.
    lines.removeIf([](const QString& line) { return line.startsWith("/s "); });
    QCOMPARE(lines, QStringList({"/awaitlogin 10000", "/op Join Alice 0 CHAT",
                                 "/op Multi-channel off", "/awaitline 5000 pong", "/quit", ""}));
}

void MainWindowTest::checksPanelFollowsTheScenario() {
    QTemporaryDir dir;
    QFile file(dir.filePath("s.txt"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The script has a lasting flood check and an await that pong will satisfy. It also has an
    // await that times out after 100 ms, a malformed "/t", the flood's end and /quit.
    file.write("/flood 60000 0 60000\n/await 20000 pong\n/await 100 never\n/t\n/flood off\n"
               "/quit\n");
    file.close();
    const std::string name = file.fileName().toStdString();
    ServedWindow served;
    MainWindow& window = served.window;
    window.showAtHome();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QListWidget* panel = window.checksList();
    QCOMPARE(panel->count(), 0);
    using State = ChecksPanel::State;
    // Reads the state the panel keeps on one of its rows.
    const auto state = [&](int row) { return ChecksPanel::StateOf(*panel->item(row)); };

    QVERIFY(served.logIn());
    QVERIFY(served.services.scripts->start(name, 0));
    // While the pong await is waiting, the panel shows two rows: the flood and the await.
    QTRY_COMPARE(panel->count(), 2);
    // A lasting check watches without a time of its own.
    const QString waiting = QString::fromUtf8("\u2026 "), passed = QString::fromUtf8("\u2713 "),
                  failed = QString::fromUtf8("\u2717 ");
    // A row reads file:line, the command without its time, then "-- " and its state.
    const QString flood = QString::fromStdString(name + ":1 /flood 60000 0 60000 -- ");
    QCOMPARE(panel->item(0)->text(), waiting + flood + "watching");
    const QString head = QString::fromStdString(name + ":2 /await pong -- ");
    QVERIFY2(panel->item(1)->text().startsWith(waiting + head + "waiting, "),
             qPrintable(panel->item(1)->text()));
    QVERIFY(panel->item(1)->text().endsWith(" s left"));
    QCOMPARE(window.checksHead()->text(), QString("2 checks: 0 passed, 0 failed, 2 waiting"));
    QVERIFY(state(1) == State::Waiting);
    // A long row is elided; its tooltip holds all of it, and keeps up with it.
    QVERIFY(!panel->wordWrap());
    QCOMPARE(panel->textElideMode(), Qt::ElideRight);
    QTRY_COMPARE(panel->item(1)->toolTip(), panel->item(1)->text());

    served.send("pong\r\n");
    QTRY_VERIFY(panel->item(1)->text().startsWith(passed + head + "passed in "));
    QCOMPARE(panel->item(1)->toolTip(), panel->item(1)->text());
    QVERIFY(state(1) == State::Passed);
    QCOMPARE(panel->item(1)->foreground().color(), QColor(0, 128, 0));
    // Five rows in all: the flood, pong, never, the script error, and the verdict, which counts
    // the error apart from the three checks.
    QTRY_COMPARE(panel->count(), 5);
    QCOMPARE(panel->item(2)->text(),
             failed + QString::fromStdString(name + ":3 /await never -- failed: timed out after 100 ms"));
    QVERIFY(state(2) == State::Failed);
    QCOMPARE(panel->item(2)->foreground().color(), QColor(192, 0, 0));
    QCOMPARE(panel->item(3)->text(),
             failed + QString::fromStdString(name + ":4 script error: malformed command \"/t\" -- skipping"));
    QVERIFY(panel->item(0)->text().startsWith(passed + flood + "passed in "));
    const QString verdict("Scenario finished: 3 checks, 2 passed, 1 failed, 1 script errors");
    QCOMPARE(panel->item(4)->text(), failed + verdict);
    // The verdict heads the panel, and stays after the scenario's end.
    QCOMPARE(window.checksHead()->text(), failed + "Failed -- " + verdict);

    // A double-click shows the check's line in the event log.
    ExtentListWidget* log = window.eventLog();
    // The log is scrolled to the top and sixty more lines follow, so the failed check's line is
    // out of sight.
    log->verticalScrollBar()->setValue(0);
    for (int i = 0; i < 60; ++i)
        LogF(served.chat, "later line %d", i);
    // The double-click must bring that log line into view.
    emit panel->itemDoubleClicked(panel->item(2));
    const QList<QListWidgetItem*> line = log->findItems(
        QString::fromStdString(name + ": awaited \"never\" -- timed out after 100 ms"),
        Qt::MatchExactly);
    QCOMPARE(line.size(), 1);
    QTRY_VERIFY(log->viewport()->rect().contains(log->visualItemRect(line.front())));
}

void MainWindowTest::theVerdictStaysInSightUntilTheWindowIsClosed() {
    enum class Bot { SaysPong, Silent, HangsUp, DeadlineComes };
    struct Case {
        const char* name;
        const char* script;
        Bot bot;
        bool passes;
    };
    // Each case passes or fails the single await in its own way: a pong in time, silence past 100
    // ms, the deadline ending the scenario, or the bot hanging up.
    const Case cases[] = {
        {"/quit, passing", "/await 20000 pong\n/quit\n", Bot::SaysPong, true},
        {"/quit, failing", "/await 100 pong\n/quit\n", Bot::Silent, false},
        {"the deadline", "/await 60000 pong\n/quit\n", Bot::DeadlineComes, false},
        {"the bot leaving", "/await 20000 pong\n/quit\n", Bot::HangsUp, false},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        const QString file = dir.filePath("s.txt");
        QFile script(file);
        QVERIFY(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
        script.write(c.script);
        script.close();
        // A new server and window for each case, so no verdict carries over.
        ServedWindow served;
        MainWindow& window = served.window;
        window.showAtHome();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        test::FakeDialogs dialogs;
        served.showBoxesIn(dialogs);
        QVERIFY(served.logIn());
        QVERIFY(served.services.scripts->start(file.toStdString(), 0));
        // The action waits until the scenario's only check has been registered.
        QTRY_COMPARE(served.verdict.checks.count(), 1);
        switch (c.bot) {
        case Bot::SaysPong: served.send("pong\r\n"); break;
        case Bot::Silent: break;
        case Bot::HangsUp: served.hangUp(); break;
        case Bot::DeadlineComes:
            EndAtDeadline(served.verdict, served.chat, served.services, 1);
            break;
        }
        QTRY_VERIFY2(served.verdict.end.ended, c.name);
        const LineRing& log = served.chat.logLines();
        QString verdict;
        // The last "Scenario finished: " line in the log is taken as the verdict.
        for (std::size_t i = 0; i < log.size(); ++i)
            if (log[i].starts_with("Scenario finished: "))
                verdict = QString::fromStdString(log[i]);
        QVERIFY2(!verdict.isEmpty(), c.name);
        // The window stays, the verdict in its checks' head, its status bar and
        // its title.
        QTest::qWait(0);
        QVERIFY2(window.isVisible(), c.name);
        const QString sign = c.passes ? QString::fromUtf8("\u2713 ") : QString::fromUtf8("\u2717 ");
        QCOMPARE(window.checksHead()->text(), sign + (c.passes ? "Passed -- " : "Failed -- ") + verdict);
        QCOMPARE(window.checksHead()->palette().color(QPalette::WindowText),
                 c.passes ? QColor(0, 128, 0) : QColor(192, 0, 0));
        QCOMPARE(window.statusBar()->currentMessage(), verdict);
        QVERIFY2(window.windowTitle().endsWith(c.passes ? " -- passed" : " -- failed"), c.name);
        // Closed, the program ends with the scenario's status (the loop is
        // the test's: the application's, once left, is left for good).
        dialogs.answer = true;
        // The close question is answered Yes, since the bot may still be connected.
        QVERIFY(window.close());
        test::RecordingLoop left;
        // The services' event loop is swapped for a recording one before EndBeforeQuit, so its
        // exit code is captured rather than acted on.
        served.services.eventLoop = &left;
        QCOMPARE(EndBeforeQuit(served.verdict, served.chat, served.services, "closing the window"),
                 c.passes ? 0 : 1);
        QCOMPARE(left.exits, std::vector<int>{c.passes ? 0 : 1});
        // The log's last line repeats the verdict.
        QCOMPARE(served.chat.logLines().back(), verdict.toStdString());
    }
}

void MainWindowTest::theUserListKeepsItsPlaceAsUsersJoin() {
    OpenConsole c;
    MainWindow& window = c.window;
    window.showAtHome();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Forty-one users join, each join followed by a log line, so the log and the user list update
    // in the same turns.
    c.chat.addUser({"bot", "CHAT", 0});
    for (int i = 0; i < 40; ++i) {
        c.chat.addUser({"user" + std::to_string(i), "CHAT", 0});
        // The log's lines, which it follows, come in the same turns.
        LogF(c.chat, "user%d joined", i);
    }
    ExtentListWidget* users = window.userList();
    ExtentListWidget* log = window.eventLog();
    // Once the log has followed its last line, the user list has had its turn.
    QTRY_VERIFY(log->verticalScrollBar()->maximum() > 0 &&
                log->verticalScrollBar()->value() == log->verticalScrollBar()->maximum());
    QVERIFY(users->verticalScrollBar()->maximum() > 0);
    QCOMPARE(users->verticalScrollBar()->value(), 0);
    QVERIFY(users->viewport()->rect().contains(users->visualItemRect(users->item(0))));
}

void MainWindowTest::theStatusBarShowsThePortAndTheBotWhichTheMenusStopAndDrop() {
    QTemporaryDir dir;
    QFile file(dir.filePath("s.txt"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("/await 60000 pong\n/quit\n");
    file.close();
    ServedWindow served;
    MainWindow& window = served.window;
    window.showAtHome();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Returns the first log line holding part, or an empty string when none does.
    const auto logged = [&](const std::string& part) {
        const LineRing& log = served.chat.logLines();
        for (std::size_t i = 0; i < log.size(); ++i)
            if (log[i].find(part) != std::string::npos)
                return log[i];
        return std::string();
    };
    const std::string listening = logged("Listening on ");
    // The port is what follows the last ':' of the listening line.
    const QString port = QString::fromStdString(listening.substr(listening.rfind(':') + 1));
    const QString noBot = "Listening on port " + port + " -- no bot";
    QCOMPARE(window.botState()->text(), noBot);
    QVERIFY(!window.dropConnectionAction()->isEnabled());
    QVERIFY(!window.stopScriptAction()->isEnabled());

    QVERIFY(served.logIn());
    // The bot's address as the server saw it, which may be the host's own.
    const std::string from = logged("Connection from [");
    // The address is what lies between the first '[' and the following ']' of the connection line.
    const QString address = QString::fromStdString(
        from.substr(from.find('[') + 1, from.find(']') - from.find('[') - 1));
    QTRY_COMPARE(window.botState()->text(), "bot logged in from " + address);
    QVERIFY(window.dropConnectionAction()->isEnabled());

    QVERIFY(served.services.scripts->start(file.fileName().toStdString(), 0));
    QTRY_VERIFY(window.stopScriptAction()->isEnabled());
    QTRY_COMPARE(served.verdict.checks.count(), 1);
    // Stopping the scripts clears the running count and disables the action. It logs the
    // operator's stop and fails the waiting await.
    window.stopScriptAction()->trigger();
    QCOMPARE(window.runningScripts()->text(), QString("No script running"));
    QVERIFY(!window.stopScriptAction()->isEnabled());
    QVERIFY(!logged("operator: stopped the running scripts").empty());
    QVERIFY(!logged("awaited \"pong\" -- stopped by the operator").empty());
    QCOMPARE(served.verdict.checks.failed(), 1);
    // A script may run again.
    QVERIFY(served.services.scripts->start(file.fileName().toStdString(), 0));
    QTRY_COMPARE(served.verdict.checks.count(), 2);

    // Dropping the connection returns the bot state to the no-bot text, disables the action, and
    // logs the drop in two places.
    window.dropConnectionAction()->trigger();
    QCOMPARE(window.botState()->text(), noBot);
    QVERIFY(!window.dropConnectionAction()->isEnabled());
    QVERIFY(!logged("operator: dropped the bot's connection").empty());
    QVERIFY(!logged("closed: the operator dropped the connection").empty());
}

void MainWindowTest::everyControlIsReachedByTheKeyboard() {
    OpenConsole c;
    MainWindow& window = c.window;
    // Two hundred lines make the log scroll, for the keys tried from the edit line.
    for (int i = 0; i < 200; ++i)
        LogF(c.chat, "line %d", i);
    window.showAtHome();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTRY_VERIFY(window.edit()->hasFocus());

    // Tab goes round the controls in order, Shift+Tab back.
    const QList<QWidget*> order = {window.commandList(), window.multiChannel(), window.eventLog(),
                                   window.userList(), window.checksList(), window.edit()};
    for (QWidget* next : order) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTRY_COMPARE(QApplication::focusWidget(), next);
    }
    QTest::keyClick(window.edit(), Qt::Key_Backtab);
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(window.checksList()));
    window.edit()->setFocus();
    QTRY_VERIFY(window.edit()->hasFocus());

    // Alt+M ticks the box and leaves the keyboard in the edit line, text kept.
    window.edit()->setText("typed");
    const bool ticked = window.multiChannel()->isChecked();
    // Alt+M is the check box's mnemonic from its "&Multi-channel" caption. The chat's
    // multi-channel setting follows the box.
    QTest::keyClick(window.edit(), Qt::Key_M, Qt::AltModifier);
    QTRY_COMPARE(window.multiChannel()->isChecked(), !ticked);
    QCOMPARE(c.chat.multiChannel(), !ticked);
    QTRY_VERIFY(window.edit()->hasFocus());
    QCOMPARE(window.edit()->text(), QString("typed"));

    // The log scrolls from the edit line.
    QScrollBar* bar = window.eventLog()->verticalScrollBar();
    QTRY_VERIFY(bar->maximum() > 0 && bar->value() == bar->maximum());
    // PageUp from the edit scrolls the log up and stops its following. Ctrl+Home goes to the top,
    // PageDown down a page, and Ctrl+End to the bottom, which resumes following. The edit's text
    // stays through all of it.
    QTest::keyClick(window.edit(), Qt::Key_PageUp);
    QVERIFY(bar->value() < bar->maximum());
    QVERIFY(!window.eventLog()->following());
    QTest::keyClick(window.edit(), Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(bar->value(), 0);
    QTest::keyClick(window.edit(), Qt::Key_PageDown);
    QVERIFY(bar->value() > 0);
    QTest::keyClick(window.edit(), Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(bar->value(), bar->maximum());
    QVERIFY(window.eventLog()->following());
    QCOMPARE(window.edit()->text(), QString("typed"));

    // Ctrl+Q closes the window, asking while a bot is connected.
    test::FakeDialogs dialogs;
    c.showBoxesIn(dialogs);
    c.link.botSocket = 42;
    dialogs.answer = false;
    // With the bot socket set, Ctrl+Q asks first: No keeps the window, Yes closes it.
    QTest::keyClick(window.edit(), Qt::Key_Q, Qt::ControlModifier);
    QCOMPARE(dialogs.boxes.size(), std::size_t(1));
    QVERIFY(window.isVisible());
    dialogs.answer = true;
    QTest::keyClick(window.edit(), Qt::Key_Q, Qt::ControlModifier);
    QTRY_VERIFY(!window.isVisible());
    // Clears the socket set above, so the window's parts are left with no bot.
    c.link.botSocket = INVALID_SOCKET;
}

void MainWindowTest::logLinesShowTheirUtf8AndKeepTheirFieldsInOrder() {
    // LEFT-TO-RIGHT MARK, FIRST STRONG ISOLATE and POP DIRECTIONAL ISOLATE.
    const QString lrm(QChar(0x200E)), fsi(QChar(0x2068)), pdi(QChar(0x2069));
    // Bytes that form valid UTF-8 are decoded, and each stray byte shows as its Latin-1 character.
    // A line whose name is right-to-left starts with a left-to-right mark, and the name in its
    // angle brackets is wrapped in an isolate.
    const struct {
        const char* bytes;
        QString shown;
    } cases[] = {
        // A stray byte beside a UTF-8 name spoils only itself.
        {"<J\xc3\xbcrgen> \xff ok", QString::fromUtf8("<J\u00fcrgen> \u00ff ok")},
        {"caf\xe9 100%", QString::fromUtf8("caf\u00e9 100%")},
        // An overlong form and a surrogate are no UTF-8.
        {"a\xc0\xaf \xed\xa0\x80", QString::fromUtf8("a\u00c0\u00af \u00ed\u00a0\u0080")},
        // A character cut at the end is left out.
        {"ab\xc3", "ab"},
        // A right-to-left name is isolated: the fields keep their order.
        {"<\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d> 42 hi",
         lrm + fsi + QString::fromUtf8("<\u05e9\u05dc\u05d5\u05dd>") + pdi + " 42 hi"},
    };
    Windowed parts;
    for (const auto& c : cases) {
        Log(parts.chat, c.bytes);
        // Each case is checked on the log's newest item.
        QCOMPARE(parts.window.eventLog()->item(parts.window.eventLog()->count() - 1)->text(),
                 c.shown);
    }
}

void MainWindowTest::theLogsLinesAreChosenAndCopied() {
    Windowed parts;
    MainWindow& window = parts.window;
    for (int i = 0; i < 5; ++i)
        LogF(parts.chat, "line %d", i);
    window.showAtHome();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    ExtentListWidget* log = window.eventLog();
    QCOMPARE(log->selectionMode(), QAbstractItemView::ExtendedSelection);
    log->setFocus();
    // A click and a Shift+click choose a run of lines; Ctrl+C copies them.
    QTest::mouseClick(log->viewport(), Qt::LeftButton, {}, log->visualItemRect(log->item(1)).center());
    QTest::mouseClick(log->viewport(), Qt::LeftButton, Qt::ShiftModifier,
                      log->visualItemRect(log->item(3)).center());
    QCOMPARE(log->selectedItems().size(), 3);
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(log, Qt::Key_C, Qt::ControlModifier);
    // Each copied line is followed by a newline.
    QCOMPARE(QGuiApplication::clipboard()->text(), QString("line 1\nline 2\nline 3\n"));
}

void MainWindowTest::theLogIsSavedWholeToTheChosenFile_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("saved");
    // A file in a folder that does not exist cannot be written.
    QTest::newRow("a new file") << "run.txt" << true;
    QTest::newRow("a folder that is not there") << "missing/run.txt" << false;
}

// Ctrl+S writes every line of the run, those the view dropped and those it
// cleared too, to the file chosen; one that cannot be written is said.
void MainWindowTest::theLogIsSavedWholeToTheChosenFile() {
    QFETCH(QString, file);
    QFETCH(bool, saved);
    QTemporaryDir dir;
    const QString path = dir.filePath(file);
    OpenConsole c;
    MainWindow& window = c.window;
    QString expected;
    // Ten lines beyond what the view keeps, then the view is cleared; the save must still write
    // all of them.
    for (int i = 1; i <= kEventLogLines + 10; ++i) {
        LogF(c.chat, "line %d", i);
        expected += QString("line %1\n").arg(i);
    }
    window.eventLog()->clearLines();
    window.showAtHome();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    bool asked = false;
    // Answers the save dialog from inside its own loop and notes that the dialog was shown.
    QTimer::singleShot(0, [&window, &asked, path] {
        auto* dialog = window.findChild<QFileDialog*>();
        QVERIFY(dialog != nullptr);
        QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
        asked = true;
        dialog->selectFile(path);
        static_cast<QDialog*>(dialog)->accept();
    });
    QTest::keyClick(window.edit(), Qt::Key_S, Qt::ControlModifier);
    QVERIFY(asked);
    QFile written(path);
    if (saved) {
        QCOMPARE(window.statusBar()->currentMessage(), "Log saved to " + path);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(written.readAll()), expected);
    } else {
        QVERIFY(window.statusBar()->currentMessage().startsWith("Unable to save the log to " + path + ": "));
        // A failed save leaves no file behind.
        QVERIFY(!written.exists());
    }
}

void MainWindowTest::scriptsAreNamedAsTheUserWouldWriteThem() {
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir("acts"));
    QFile file(dir.filePath("acts/one.txt"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("/i hello\n");
    file.close();
    const QString before = QDir::currentPath();
    // The working folder is the temporary one, so the dropped script is named relative to it as
    // acts/one.txt.
    QVERIFY(QDir::setCurrent(dir.path()));
    ServedWindow served;
    MainWindow& window = served.window;
    QVERIFY(served.logIn());
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(file.fileName())});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &enter);
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &drop);
    QVERIFY(served.waitFor("1018 INFO \"hello\""));
    // Put back before the checks below, which may end the test early.
    QDir::setCurrent(before);
    const LineRing& log = served.chat.logLines();
    bool loading = false;
    bool said = false;
    for (std::size_t i = 0; i < log.size(); ++i) {
        loading = loading || log[i] == "operator: loading script acts/one.txt";
        said = said || log[i] == "acts/one.txt: information: hello";
    }
    QVERIFY(loading);
    QVERIFY(said);
    QCOMPARE(window.statusBar()->currentMessage(), QString("Started script acts/one.txt"));
}

} // namespace robotenv

// QTEST_MAIN creates the application object and runs the class's test slots. The .moc include
// supplies the code for the Q_OBJECT class defined in this file.
QTEST_MAIN(robotenv::MainWindowTest)
#include "main_window_test.moc"
