// The installed large icon is the window's robot drawn four times as large,
// pixel for pixel, so that the two never show different drawings.
#include <QImage>
#include <QtTest>

namespace robotenv {

class IconTest : public QObject {
    Q_OBJECT

  private slots:
    void largeIconIsTheSmallOneScaledByWholePixels();
};

void IconTest::largeIconIsTheSmallOneScaledByWholePixels() {
    const QString source = ROBOTENV_SOURCE_DIR;
    const QImage small(source + "/src/app/qt/robot.png");
    const QImage large(source + "/data/robotenv-128.png");
    QCOMPARE(small.size(), QSize(32, 32));
    QCOMPARE(large.size(), QSize(128, 128));
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x)
            QCOMPARE(large.pixelColor(x, y), small.pixelColor(x / 4, y / 4));
}

} // namespace robotenv

QTEST_MAIN(robotenv::IconTest)
#include "icon_test.moc"
