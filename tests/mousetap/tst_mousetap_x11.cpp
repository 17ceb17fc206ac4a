// The X11 confinement against a real X server (the test's private Xvfb),
// moving the pointer with XTest relative motion as a mouse would.
#include "MouseTap.h"
#include "X11MouseTap.h"

#include <QtTest>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

// One tap serves all tests but quitRemovesBarriers(), while the pointer is moved and read over a
// separate display connection. The expected positions at the screen's edge need a 1920x1080
// screen.
class TestMouseTapX11 : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void confinement_data();
    void confinement();
    void edgeRects_data();
    void edgeRects();
    void emptyRectKeepsConfinement();
    void freeReleases();
    void startsInside();
    void warpIsNotHeldBack();
    void quitRemovesBarriers();

private:
    QPoint pointer();
    void warp(QPoint p);
    void moveBy(int dx, int dy);

    Display* m_dpy = nullptr;
    X11MouseTap m_tap;
};

QPoint TestMouseTapX11::pointer()
{
    Window root = 0;
    Window child = 0;
    int x = 0, y = 0, wx = 0, wy = 0;
    unsigned int mask = 0;
    XQueryPointer(m_dpy, DefaultRootWindow(m_dpy), &root, &child, &x, &y, &wx, &wy, &mask);
    return QPoint(x, y);
}

void TestMouseTapX11::warp(QPoint p)
{
    // With no source window the move is unconditional. The XSync() after it waits until the server
    // has handled the warp, which matters because the tap's requests are not sent through this
    // connection.
    XWarpPointer(m_dpy, 0, DefaultRootWindow(m_dpy), 0, 0, 0, 0, p.x(), p.y());
    XSync(m_dpy, False);
}

// The division is integral: 1000 gives 20 steps of 50, and -40 gives steps of -2. Distances must
// be multiples of 20, or the remainder is lost.
void TestMouseTapX11::moveBy(int dx, int dy)
{
    // In steps, as a real mouse reports motion.
    const int steps = 20;
    for (int i = 0; i < steps; ++i)
        XTestFakeRelativeMotionEvent(m_dpy, dx / steps, dy / steps, CurrentTime);
    XSync(m_dpy, False);
}

void TestMouseTapX11::initTestCase()
{
    m_dpy = XOpenDisplay(nullptr);
    QVERIFY(m_dpy);
    int ev = 0, err = 0, major = 0, minor = 0;
    QVERIFY(XTestQueryExtension(m_dpy, &ev, &err, &major, &minor));
    m_tap.initTap();
    // A failure here stops the whole run, since Qt Test skips the other tests when initTestCase()
    // fails.
    QVERIFY(m_tap.isSupported());
}

void TestMouseTapX11::cleanupTestCase()
{
    m_tap.quitTap();
    XCloseDisplay(m_dpy);
}

void TestMouseTapX11::init()
{
    // Called before each data row as well, so no row starts with the confinement of the one before
    // it.
    m_tap.setCursorClip(QRect(), false);
}

void TestMouseTapX11::confinement_data()
{
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("move");
    QTest::addColumn<QPoint>("to");
    // Rect (100,200) 300x400: reachable columns 100..398, rows 200..598.
    QTest::newRow("down right") << QPoint(250, 400) << QPoint(1000, 1000) << QPoint(398, 598);
    QTest::newRow("up left") << QPoint(250, 400) << QPoint(-1000, -1000) << QPoint(100, 200);
    QTest::newRow("right only") << QPoint(250, 400) << QPoint(1000, 0) << QPoint(398, 400);
    QTest::newRow("up only") << QPoint(250, 400) << QPoint(0, -1000) << QPoint(250, 200);
    // The first step of 50 would land on (399, 599), one past the last reachable column and row at
    // once, so the pointer meets the corner itself and not one side first.
    QTest::newRow("exactly into the corner") << QPoint(349, 549) << QPoint(1000, 1000) << QPoint(398, 598);
    QTest::newRow("exactly into the top left") << QPoint(150, 250) << QPoint(-1000, -1000) << QPoint(100, 200);
    QTest::newRow("inside") << QPoint(250, 400) << QPoint(20, -40) << QPoint(270, 360);
}

void TestMouseTapX11::edgeRects_data()
{
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<QPoint>("move");
    QTest::addColumn<QPoint>("to");
    QTest::newRow("one pixel") << QRect(300, 300, 1, 1) << QPoint(500, 500) << QPoint(300, 300);
    QTest::newRow("one pixel, back") << QRect(300, 300, 1, 1) << QPoint(-500, -500) << QPoint(300, 300);
    // Reachable is one pixel less than the rectangle, which leaves column and row 300 alone. The
    // one pixel rows above show that the area never shrinks to nothing.
    QTest::newRow("two pixels") << QRect(300, 300, 2, 2) << QPoint(500, 500) << QPoint(300, 300);
    // The rectangle runs to column 2199 but the screen ends at 1919, so the screen's edge does the
    // stopping. Its centre (1999, 1199) is off screen too, and the server clamps the warp there.
    QTest::newRow("past the screen edge") << QRect(1800, 1000, 400, 400) << QPoint(1000, 1000)
                                          << QPoint(1919, 1079);
    QTest::newRow("past the screen edge, back") << QRect(1800, 1000, 400, 400) << QPoint(-1000, -1000)
                                                << QPoint(1800, 1000);
}

void TestMouseTapX11::edgeRects()
{
    QFETCH(QRect, rect);
    QFETCH(QPoint, move);
    QFETCH(QPoint, to);
    warp(rect.center());
    m_tap.setCursorClip(rect, true);
    moveBy(move.x(), move.y());
    QCOMPARE(pointer(), to);
}

void TestMouseTapX11::confinement()
{
    QFETCH(QPoint, from);
    QFETCH(QPoint, move);
    QFETCH(QPoint, to);
    warp(from);
    m_tap.setCursorClip(QRect(100, 200, 300, 400), true);
    moveBy(move.x(), move.y());
    QCOMPARE(pointer(), to);
}

void TestMouseTapX11::emptyRectKeepsConfinement()
{
    warp(QPoint(250, 400));
    m_tap.setCursorClip(QRect(100, 200, 300, 400), true);
    m_tap.setCursorClip(QRect(), true);
    moveBy(1000, 1000);
    QCOMPARE(pointer(), QPoint(398, 598));
}

void TestMouseTapX11::freeReleases()
{
    warp(QPoint(250, 400));
    m_tap.setCursorClip(QRect(100, 200, 300, 400), true);
    // The rectangle is not empty, yet the false flag alone decides. Steps of 200 then carry the
    // pointer to the screen's last pixel.
    m_tap.setCursorClip(QRect(100, 200, 300, 400), false);
    moveBy(4000, 4000);
    QCOMPARE(pointer(), QPoint(1919, 1079));
}

void TestMouseTapX11::startsInside()
{
    warp(QPoint(1500, 900));
    m_tap.setCursorClip(QRect(100, 200, 300, 400), true);
    // Barriers only stop motion that crosses them, so a pointer that starts outside has to be
    // moved in: 1500 becomes 398 and 900 becomes 598, the nearest reachable point.
    QCOMPARE(pointer(), QPoint(398, 598));
}

void TestMouseTapX11::warpIsNotHeldBack()
{
    warp(QPoint(250, 400));
    m_tap.setCursorClip(QRect(100, 200, 300, 400), true);
    // A warp sets the position without relative motion, and the confinement is expected to let it
    // through.
    warp(QPoint(1000, 1000));
    QCOMPARE(pointer(), QPoint(1000, 1000));
}

void TestMouseTapX11::quitRemovesBarriers()
{
    // A tap of its own, because quitting the shared one would take it from tests that may run
    // later. Once freed, 250 + 1000 = 1250 is reached, while row 1400 is cut to 1079.
    X11MouseTap other;
    other.initTap();
    warp(QPoint(250, 400));
    other.setCursorClip(QRect(100, 200, 300, 400), true);
    other.quitTap();
    moveBy(1000, 1000);
    QCOMPARE(pointer(), QPoint(1250, 1079));
}

QTEST_GUILESS_MAIN(TestMouseTapX11)
#include "tst_mousetap_x11.moc"
