/*
 * Exercises two Qt pieces: the key filter that runs an action on Enter, and the dialogs that show
 * message boxes. The filter is put on a line edit and checked with three kinds of Enter and one
 * ordinary key. The QtDialogs tests show boxes over a shown owner widget, find them as its
 * QMessageBox children and close them by clicking Ok. They follow the open count and the
 * allBoxesClosed signal.
 */
#include "platform/qt/enter_key_filter.h"
#include "platform/qt/qt_dialogs.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QMessageBox>
#include <QSignalSpy>
#include <QtTest>

namespace robotenv {

class ControlsTest : public QObject {
    Q_OBJECT

  private slots:
    void enterRunsTheActionAndThenReachesTheEdit();
    void informingBoxLeavesTheCallerAtOnce();
    void aTextAlreadyShownOpensNoSecondBox();
};

void ControlsTest::enterRunsTheActionAndThenReachesTheEdit() {
    QLineEdit edit;
    QString seenByAction;
    int entered = 0;
    // The action captures the edit and the counters by reference, so the filter must not run it
    // after this test function has returned.
    new EnterKeyFilter(&edit, [&] {
        ++entered;
        seenByAction = edit.text();
    });
    QSignalSpy handedOn(&edit, &QLineEdit::returnPressed);
    edit.setText("Bob 0 hi");

    // Return, keypad Enter and an auto-repeated Return each count as Enter. The A key is not
    // Enter, so it is typed into the edit and the text ends "hia".
    QTest::keyClick(&edit, Qt::Key_Return);
    QTest::keyClick(&edit, Qt::Key_Enter, Qt::KeypadModifier);
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r", true);
    QApplication::sendEvent(&edit, &repeat);
    QTest::keyClick(&edit, Qt::Key_A);

    QCOMPARE(entered, 3);
    // The action last ran before the A was typed, so it saw the text without it.
    QCOMPARE(seenByAction, QString("Bob 0 hi"));
    // All three Enter presses also reach the edit's returnPressed signal, so the filter runs the
    // action without swallowing the key.
    QCOMPARE(handedOn.count(), 3);
    QCOMPARE(edit.text(), QString("Bob 0 hia"));
}

void ControlsTest::informingBoxLeavesTheCallerAtOnce() {
    QWidget owner;
    owner.show();
    QtDialogs dialogs(&owner);
    QSignalSpy allClosed(&dialogs, &QtDialogs::allBoxesClosed);

    // inform returns while the box is still up, since the box is not modal.
    dialogs.inform("Unable to send: error code 32", BoxIcon::None);
    QCOMPARE(dialogs.openBoxes(), 1);
    auto boxes = owner.findChildren<QMessageBox*>();
    QCOMPARE(boxes.size(), 1);
    QMessageBox* box = boxes.front();
    QVERIFY(box->isVisible());
    QVERIFY(!box->isModal());
    QCOMPARE(box->text(), QString("Unable to send: error code 32"));
    QCOMPARE(box->windowTitle(), QString("Robot testing environment (v0.91)"));
    QCOMPARE(box->icon(), QMessageBox::NoIcon);

    box->button(QMessageBox::Ok)->click();
    // The close is handled in the event loop, so QTRY keeps processing events until the signal has
    // come.
    QTRY_COMPARE(allClosed.count(), 1);
    QCOMPARE(dialogs.openBoxes(), 0);
}

void ControlsTest::aTextAlreadyShownOpensNoSecondBox() {
    QWidget owner;
    owner.show();
    QtDialogs dialogs(&owner);
    // Five calls with one text give a single box. The warning's other text gives a second, hence
    // two.
    for (int i = 0; i < 5; ++i)
        dialogs.inform("Unable to send: error code 9", BoxIcon::None);
    dialogs.inform("Unable to open script x.txt", BoxIcon::Warning);
    QCOMPARE(dialogs.openBoxes(), 2);
    QCOMPARE(owner.findChildren<QMessageBox*>().size(), 2);

    // Once it is closed, the text shows again.
    for (QMessageBox* box : owner.findChildren<QMessageBox*>())
        if (box->text() == "Unable to send: error code 9")
            box->button(QMessageBox::Ok)->click();
    // QTRY again, because the clicked box leaves the count only once its close has been processed.
    QTRY_COMPARE(dialogs.openBoxes(), 1);
    dialogs.inform("Unable to send: error code 9", BoxIcon::None);
    QCOMPARE(dialogs.openBoxes(), 2);
}

} // namespace robotenv

QTEST_MAIN(robotenv::ControlsTest)
#include "controls_test.moc"
