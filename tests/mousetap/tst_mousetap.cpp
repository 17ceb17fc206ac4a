/*
 * Checks the mouse confinement rules that need no real pointer. Tables drive two pure functions:
 * one turns a rectangle and an enable flag into confine, keep or free, the other gives the area
 * the pointer can reach. The remaining tests expect the shared instance to be the null
 * implementation and a null tap to report only once that confinement is unsupported.
 */
#include "MouseTap.h"
#include "NullMouseTap.h"

#include <QGuiApplication>
#include <QtTest>

namespace {
QStringList gMessages;
// Replaces Qt's output while installed, so messages are collected for counting and not printed.
void capture(QtMsgType, const QMessageLogContext&, const QString& msg) { gMessages.append(msg); }
} // namespace

class TestMouseTap : public QObject
{
    Q_OBJECT
private slots:
    void action_data();
    void action();
    void reachableArea_data();
    void reachableArea();
    void offscreenIsNull();
    void nullReportsOnce();
};

void TestMouseTap::action_data()
{
    using A = MouseTap::ClipAction;
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<bool>("enable");
    QTest::addColumn<int>("action");
    QTest::newRow("confine") << QRect(100, 200, 300, 400) << true << int(A::Confine);
    QTest::newRow("empty keeps") << QRect() << true << int(A::Keep);
    // A rectangle without area cannot hold a pointer, so enabling with it leaves the present state
    // alone. Disabling frees whatever the rectangle is.
    QTest::newRow("zero width keeps") << QRect(10, 10, 0, 50) << true << int(A::Keep);
    QTest::newRow("free whatever the rect") << QRect(100, 200, 300, 400) << false << int(A::Free);
    QTest::newRow("free empty") << QRect() << false << int(A::Free);
    QTest::newRow("one pixel") << QRect(5, 5, 1, 1) << true << int(A::Confine);
}

void TestMouseTap::action()
{
    QFETCH(QRect, rect);
    QFETCH(bool, enable);
    QFETCH(int, action);
    QCOMPARE(int(MouseTap::clipAction(rect, enable)), action);
}

void TestMouseTap::reachableArea_data()
{
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<QRect>("area");
    // Columns 100 to 399 belong to the rectangle, but the pointer stops at 398, hence a width of
    // 299.
    QTest::newRow("window") << QRect(100, 200, 300, 400) << QRect(100, 200, 299, 399);
    QTest::newRow("full screen") << QRect(0, 0, 1920, 1080) << QRect(0, 0, 1919, 1079);
    QTest::newRow("negative origin") << QRect(-1920, 0, 1920, 1080) << QRect(-1920, 0, 1919, 1079);
}

void TestMouseTap::reachableArea()
{
    QFETCH(QRect, rect);
    QFETCH(QRect, area);
    const QRect got = MouseTap::clipReachableArea(rect);
    QCOMPARE(got, area);
    QCOMPARE(got.right(), rect.right() - 1);
    QCOMPARE(got.bottom(), rect.bottom() - 1);
}

void TestMouseTap::offscreenIsNull()
{
    MouseTap* tap = MouseTap::getInstance();
    QVERIFY(dynamic_cast<NullMouseTap*>(tap));
    QCOMPARE(MouseTap::getInstance(), tap);
}

void TestMouseTap::nullReportsOnce()
{
    NullMouseTap tap;
    const QtMessageHandler previous = qInstallMessageHandler(capture);
    tap.initTap();
    tap.setCursorClip(QRect(), true);
    tap.setCursorClip(QRect(0, 0, 10, 10), false);
    QCOMPARE(gMessages.size(), 0);
    // Only a real request to confine is worth a report; the empty and the disabling calls above
    // stay silent.
    tap.setCursorClip(QRect(0, 0, 10, 10), true);
    tap.setCursorClip(QRect(0, 0, 20, 20), true);
    tap.quitTap();
    qInstallMessageHandler(previous);
    QCOMPARE(gMessages.size(), 1);
    QVERIFY(gMessages.first().contains("unsupported"));
}

QTEST_MAIN(TestMouseTap)
#include "tst_mousetap.moc"
