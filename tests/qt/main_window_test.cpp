#include "app/qt/main_window.h"
#include "commands/install.h"

#include "app/qt/server.h"
#include "app/startup.h"
#include "platform/qt/fit_width_validator.h"
#include "platform/qt/qt_dialogs.h"
#include "platform/single_instance.h"
#include "session/connection.h"
#include "session/context.h"
#include "session/log.h"
#include "support/fakes.h"

#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QtTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace robotenv {

class MainWindowTest : public QObject {
    Q_OBJECT

  private slots:
    void controlsArePlacedByTheFontMetrics();
    void windowOpensAtItsPlaceWithItsIcon();
    void consoleIsEnabledWhileABotIsConnected();
    void closingAsksOnlyWhileABotIsConnected();
    void closeQuestionHasNoAsDefaultAndTheStopIcon();
    void eventLogKeepsItsLastNinetyLines();
    void eventLogScrollsSidewaysAsFarAsItsExtent();
    void backgroundClickTogglesTheFocus();
    void typingStopsAtTheEditLinesRightEdge();
};

void MainWindowTest::controlsArePlacedByTheFontMetrics() {
    Context ctx;
    InstallCommands(ctx);
    MainWindow window(ctx);
    const QFontMetrics m = window.fontMetrics();
    const int h = m.height();
    const int w = m.averageCharWidth();
    const int h15 = static_cast<int>(h * 1.5);

    QCOMPARE(window.edit()->geometry(), QRect(w, 270 - 2 * h, 700 - 3 * w, h15));
    QCOMPARE(window.userList()->geometry(), QRect(685 - 16 * w, 15, 16 * w, 8 * h));
    QCOMPARE(window.eventLog()->geometry(), QRect(w, 15, 675 - 32 * w, 255 - 2 * h));
    QCOMPARE(window.multiChannel()->geometry(), QRect(685 - 32 * w, 15, 16 * w - 5, h15));
    const QRect list = window.commandList()->geometry();
    QCOMPARE(list.topLeft(), QPoint(685 - 32 * w, 2 * h + 10));
    QCOMPARE(list.width(), 16 * w - 5);
    // Closed box and drop-down together stay within eight lines' height.
    QVERIFY(list.height() + window.commandList()->maxVisibleItems() * h <= 8 * h);
    QCOMPARE(window.multiChannel()->text(), QString("&Multi-channel"));
    QCOMPARE(ctx.controls.averageCharWidth, w);

    // Resizing leaves them where they are.
    window.resize(900, 500);
    QCOMPARE(window.edit()->geometry(), QRect(w, 270 - 2 * h, 700 - 3 * w, h15));

    // Before any bot the console is off and the log on.
    QVERIFY(!window.edit()->isEnabled());
    QVERIFY(!window.userList()->isEnabled());
    QVERIFY(!window.commandList()->isEnabled());
    QVERIFY(!window.multiChannel()->isEnabled());
    QVERIFY(window.eventLog()->isEnabled());
}

void MainWindowTest::windowOpensAtItsPlaceWithItsIcon() {
    Context ctx;
    InstallCommands(ctx);
    MainWindow window(ctx);
    window.showAtHome();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.windowTitle(), QString("Robot testing environment (v0.91)"));
    QCOMPARE(window.frameGeometry().size(), QSize(700, 300));
    QCOMPARE(window.frameGeometry().topLeft(), QPoint(200, 100));

    QImage icon = window.windowIcon().pixmap(32, 32).toImage();
    QCOMPARE(icon.size(), QSize(32, 32));
    for (QPoint frame : {QPoint(0, 0), QPoint(1, 16), QPoint(31, 31), QPoint(16, 30)})
        QCOMPARE(icon.pixelColor(frame), QColor(Qt::black));
    QCOMPARE(icon.pixelColor(3, 3).alpha(), 0);
    QCOMPARE(icon.pixelColor(15, 20), QColor(192, 192, 192));
}

void MainWindowTest::consoleIsEnabledWhileABotIsConnected() {
    Context ctx;
    InstallCommands(ctx);
    MainWindow window(ctx);
    test::FakeDialogs dialogs;
    ctx.dialogs = &dialogs;
    SingleInstance unclaimed("unused");
    Server server(ctx, unclaimed, {});
    ctx.bindAddress = htonl(INADDR_LOOPBACK);
    QVERIFY(StartListening(ctx, 0));
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    ::getsockname(ctx.listenSocket, reinterpret_cast<sockaddr*>(&sa), &len);

    int bot = ::socket(AF_INET, SOCK_STREAM, 0);
    QCOMPARE(::connect(bot, reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0);
    QTRY_VERIFY(window.edit()->isEnabled());
    QVERIFY(window.commandList()->isEnabled());
    QVERIFY(window.multiChannel()->isEnabled());
    QVERIFY(window.userList()->isEnabled());
    QCOMPARE(window.commandList()->count(), 15);
    QCOMPARE(window.commandList()->currentText(), QString("Information"));
    QVERIFY(window.multiChannel()->isChecked());
    QCOMPARE(window.eventLog()->horizontalExtent(), 160 * ctx.controls.averageCharWidth);

    ::close(bot);
    QTRY_VERIFY(!window.edit()->isEnabled());
    QVERIFY(!window.commandList()->isEnabled());
    QVERIFY(!window.multiChannel()->isEnabled());
    QVERIFY(!window.userList()->isEnabled());
    QCOMPARE(window.commandList()->count(), 0);
    QCOMPARE(window.eventLog()->horizontalExtent(), 0);
    QVERIFY(window.eventLog()->isEnabled());
    QVERIFY(ctx.controls.eventLog->lineAt(ctx.controls.eventLog->count() - 1).find("closed") !=
            std::string::npos);
    QVERIFY(dialogs.boxes.empty());
}

void MainWindowTest::closingAsksOnlyWhileABotIsConnected() {
    Context ctx;
    InstallCommands(ctx);
    MainWindow window(ctx);
    test::FakeDialogs dialogs;
    ctx.dialogs = &dialogs;

    window.show();
    QVERIFY(window.close());
    QVERIFY(dialogs.boxes.empty());

    ctx.botSocket = 42; // connected, not yet logged in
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
    Context ctx;
    InstallCommands(ctx);
    MainWindow window(ctx);
    for (int i = 1; i <= 91; ++i)
        LogF(ctx, "line %d", i);
    QCOMPARE(window.eventLog()->count(), 90);
    QCOMPARE(window.eventLog()->item(0)->text(), QString("line 2"));
    QCOMPARE(window.eventLog()->item(89)->text(), QString("line 91"));

    // Bytes that are no UTF-8 are shown as Latin-1 and read back unchanged.
    Log(ctx, "caf\xe9 100%");
    QCOMPARE(window.eventLog()->item(89)->text(), QString::fromLatin1("caf\xe9 100%"));
    QCOMPARE(ctx.controls.eventLog->lineAt(89), std::string("caf\xe9 100%"));
}

void MainWindowTest::eventLogScrollsSidewaysAsFarAsItsExtent() {
    Context ctx;
    InstallCommands(ctx);
    MainWindow window(ctx);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    ExtentListWidget* log = window.eventLog();
    QVERIFY(!log->horizontalScrollBar()->isVisible());

    ctx.controls.eventLog->setScrollWidth(1000);
    for (int i = 0; i < 100; ++i)
        Log(ctx, std::string(static_cast<std::size_t>(i % 7) * 40, 'x'));
    int layouts = 0;
    QTimer::singleShot(0, [&] { ++layouts; });
    QTest::qWait(50);
    QCOMPARE(layouts, 1);
    QVERIFY(log->horizontalScrollBar()->isVisible());
    QCOMPARE(log->horizontalScrollBar()->maximum(), 1000 - log->viewport()->width());

    ctx.controls.eventLog->setScrollWidth(0);
    QTest::qWait(10);
    QVERIFY(!log->horizontalScrollBar()->isVisible());
}

void MainWindowTest::backgroundClickTogglesTheFocus() {
    Context ctx;
    InstallCommands(ctx);
    MainWindow window(ctx);
    window.edit()->setEnabled(true);
    window.commandList()->setEnabled(true);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTRY_VERIFY(window.edit()->hasFocus());

    const QPoint background(window.eventLog()->geometry().right() + 3, 3);
    QTest::mouseClick(&window, Qt::LeftButton, {}, background);
    QTRY_VERIFY(window.commandList()->hasFocus());
    QTest::mouseClick(&window, Qt::LeftButton, {}, background);
    QTRY_VERIFY(window.edit()->hasFocus());
}

void MainWindowTest::typingStopsAtTheEditLinesRightEdge() {
    Context ctx;
    InstallCommands(ctx);
    MainWindow window(ctx);
    window.edit()->setEnabled(true);
    window.show();
    QTest::keyClicks(window.edit(), QString(300, 'W'));
    const QString typed = window.edit()->text();
    QVERIFY(typed.size() > 10);
    QVERIFY(typed.size() < 300);
    FitWidthValidator fit(window.edit());
    QVERIFY(window.edit()->fontMetrics().horizontalAdvance(typed) <= fit.room());
    QVERIFY(window.edit()->fontMetrics().horizontalAdvance(typed + "W") > fit.room());
}

} // namespace robotenv

QTEST_MAIN(robotenv::MainWindowTest)
#include "main_window_test.moc"
