// The small rules of full screen, as tables: when a switch is taken, the
// screen edges that call the tool bar, where the tool bar's groups go, where
// the frame-rate badge sits, how big it is and how far it can be dragged,
// and the tool bar's hover tips.
#include "FullScreenRules.h"

#include <QtTest>

// Checks the pure functions of FullScreenRules against fixed numbers, with no window and no state
// kept between cases. Qt Test pairs a slot with the slot of the same name ending in _data: that
// one fills a table, and the test then runs once per row, fetching the columns by name. A failed
// comparison leaves the test function, so the later checks of that row are skipped. hoverTips has
// no table and makes its calls directly.
class TestFullScreenRules : public QObject
{
    Q_OBJECT
private slots:
    void switchGap_data();
    void switchGap();
    void toolBarEdge_data();
    void toolBarEdge();
    void toolBarLayout_data();
    void toolBarLayout();
    void badgePosition_data();
    void badgePosition();
    void badgeSize_data();
    void badgeSize();
    void badgeClamp_data();
    void badgeClamp();
    void hoverTips();
};

void TestFullScreenRules::switchGap_data()
{
    QTest::addColumn<qint64>("now");
    QTest::addColumn<qint64>("last");
    QTest::addColumn<bool>("accepted");
    // A time in milliseconds that does not fit in 32 bits, so the columns are qint64.
    const qint64 t = 1700000000000;
    // A last time of 0 stands for no switch yet; the difference is then huge and passes. The cast
    // matters, since Qt Test insists that a streamed value has exactly its column's type, and a
    // plain 0 would be an int.
    QTest::newRow("first switch of the program") << t << qint64(0) << true;
    QTest::newRow("300 ms later") << t + 300 << t << false;
    // The gap has to be more than 500 ms: 500 is refused and 501 is taken.
    QTest::newRow("exactly 500 ms later") << t + 500 << t << false;
    QTest::newRow("501 ms later") << t + 501 << t << true;
    QTest::newRow("600 ms later") << t + 600 << t << true;
    // The difference is -5000, which is not above 500, so switches are refused until the clock has
    // passed the last one again.
    QTest::newRow("clock set back") << t - 5000 << t << false;
}

void TestFullScreenRules::switchGap()
{
    QFETCH(qint64, now);
    QFETCH(qint64, last);
    QFETCH(bool, accepted);
    QCOMPARE(FullScreenRules::switchAccepted(now, last), accepted);
}

void TestFullScreenRules::toolBarEdge_data()
{
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("screenHeight");
    QTest::addColumn<bool>("edge");
    // 2 % of 1080 is 21.6: rows 0..21 and 1059..1079.
    QTest::newRow("top row") << 0 << 1080 << true;
    QTest::newRow("last top row") << 21 << 1080 << true;
    QTest::newRow("first row below") << 22 << 1080 << false;
    QTest::newRow("middle") << 540 << 1080 << false;
    QTest::newRow("last row above bottom zone") << 1058 << 1080 << false;
    // The bottom zone starts at 1080 - 21.6 = 1058.4, so 1058 is still outside and 1059 is the
    // first row in it.
    QTest::newRow("first bottom row") << 1059 << 1080 << true;
    QTest::newRow("bottom row") << 1079 << 1080 << true;
    // A negative y counts as the top edge; the zone has no lower limit at 0.
    QTest::newRow("above the window") << -3 << 1080 << true;
    // The zone grows with the screen: 2 % of 1440 is 28.8, and 1440 - 28.8 = 1411.2 falls between
    // these two rows.
    QTest::newRow("1440 screen bottom zone") << 1412 << 1440 << true;
    QTest::newRow("1440 screen above it") << 1411 << 1440 << false;
}

void TestFullScreenRules::toolBarEdge()
{
    QFETCH(int, y);
    QFETCH(int, screenHeight);
    QFETCH(bool, edge);
    QCOMPARE(FullScreenRules::inToolBarEdge(y, screenHeight), edge);
}

void TestFullScreenRules::toolBarLayout_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<bool>("bottom");
    QTest::addColumn<int>("navigationX");
    QTest::addColumn<int>("settingX");
    QTest::addColumn<int>("recordingX");
    QTest::addColumn<QRect>("bar");
    // The form's group widths: phone keys 144, settings 144, recording 100.
    QTest::newRow("1920 bottom") << QSize(1920, 1080) << true << 888 << 1743 << 1583 << QRect(0, 1032, 1920, 48);
    // Only the bar's y depends on the edge; the groups keep the same x.
    QTest::newRow("1920 top") << QSize(1920, 1080) << false << 888 << 1743 << 1583 << QRect(0, 0, 1920, 48);
    QTest::newRow("2560 bottom") << QSize(2560, 1440) << true << 1208 << 2383 << 2223 << QRect(0, 1392, 2560, 48);
    // Odd widths are truncated: (1365 - 144) / 2 = 610.
    QTest::newRow("1365 bottom") << QSize(1365, 768) << true << 610 << 1188 << 1028 << QRect(0, 720, 1365, 48);
}

void TestFullScreenRules::toolBarLayout()
{
    QFETCH(QSize, screen);
    QFETCH(bool, bottom);
    // The bar height of 48 and the three group widths are fixed here, and the expected numbers in
    // the table hold only for them.
    const FullScreenRules::ToolBarLayout layout = FullScreenRules::toolBarLayout(screen, 48, 144, 144, 100, bottom);
    QTEST(layout.navigationX, "navigationX");
    QTEST(layout.settingX, "settingX");
    QTEST(layout.recordingX, "recordingX");
    QTEST(layout.bar, "bar");
}

void TestFullScreenRules::badgePosition_data()
{
    QTest::addColumn<bool>("fullScreen");
    QTest::addColumn<bool>("anchor");
    QTest::addColumn<QRect>("video");
    QTest::addColumn<QPoint>("pos");
    // Outside both modes the picture's place is ignored and the badge stays at (4, 3).
    QTest::newRow("ordinary window") << false << false << QRect(0, 97, 1920, 886) << QPoint(4, 3);
    // Over a landscape picture x is a fixed 4 and only y follows the picture's top; a portrait
    // picture gives its own top-left corner.
    QTest::newRow("full screen landscape") << true << false << QRect(0, 97, 1920, 886) << QPoint(4, 97);
    QTest::newRow("full screen portrait") << true << false << QRect(748, 0, 424, 920) << QPoint(748, 0);
    QTest::newRow("live broadcast landscape") << false << true << QRect(10, 40, 800, 450) << QPoint(4, 40);
    // A square picture is not landscape: its corner.
    QTest::newRow("full screen square") << true << false << QRect(420, 0, 1080, 1080) << QPoint(420, 0);
    // A default QRect has width and height 0, so it is not landscape and its corner (0, 0) is
    // used.
    QTest::newRow("no picture yet") << true << false << QRect() << QPoint(0, 0);
}

void TestFullScreenRules::badgePosition()
{
    QFETCH(bool, fullScreen);
    QFETCH(bool, anchor);
    QFETCH(QRect, video);
    QTEST(FullScreenRules::badgePosition(fullScreen, anchor, video), "pos");
}

void TestFullScreenRules::badgeSize_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<int>("side");
    QTest::addColumn<int>("pointSize");
    QTest::newRow("1920 x 1080") << QSize(1920, 1080) << 48 << 9;
    QTest::newRow("2560 x 1440") << QSize(2560, 1440) << 64 << 12;
    // The scale is min(1366 / 1920, 768 / 1080) = 0.711; 48 and 9 times that are 34.1 and 6.4, cut
    // to 34 and 6.
    QTest::newRow("1366 x 768") << QSize(1366, 768) << 34 << 6;
    // The smaller of the two scales: a wide screen of 1080 rows stays at 1.
    QTest::newRow("3440 x 1080") << QSize(3440, 1080) << 48 << 9;
    // The scale is 100 / 1920 = 0.052: the side 2.5 is cut to 2, while the point size 0.47 would
    // become 0 and is held at 1, as a font needs a size above 0.
    QTest::newRow("tiny") << QSize(100, 80) << 2 << 1;
}

void TestFullScreenRules::badgeSize()
{
    QFETCH(QSize, screen);
    QTEST(FullScreenRules::badgeSide(screen), "side");
    QTEST(FullScreenRules::badgePointSize(screen), "pointSize");
}

void TestFullScreenRules::badgeClamp_data()
{
    QTest::addColumn<QPoint>("wanted");
    QTest::addColumn<QRect>("video");
    QTest::addColumn<QPoint>("placed");
    const QRect screen(0, 0, 1920, 1080);
    // QRect::right() is left + width - 1, so the largest x is 1919 - 48 = 1871 and the largest y
    // is 1079 - 48 = 1031.
    QTest::newRow("far beyond bottom right") << QPoint(5000, 5000) << screen << QPoint(1871, 1031);
    QTest::newRow("beyond top left") << QPoint(-40, -9) << screen << QPoint(0, 0);
    QTest::newRow("inside") << QPoint(300, 200) << screen << QPoint(300, 200);
    const QRect portrait(748, 0, 424, 920);
    QTest::newRow("portrait, left of it") << QPoint(10, 500) << portrait << QPoint(748, 500);
    // The picture's right is 748 + 424 - 1 = 1171, and 1171 - 48 = 1123. The limits come from the
    // picture, not the screen.
    QTest::newRow("portrait, right of it") << QPoint(1500, 500) << portrait << QPoint(1123, 500);
    QTest::newRow("portrait, below it") << QPoint(800, 2000) << portrait << QPoint(800, 871);
    // A picture smaller than the badge: its left and top win.
    QTest::newRow("picture smaller than the badge") << QPoint(500, 500) << QRect(100, 100, 20, 20) << QPoint(100, 100);
}

void TestFullScreenRules::badgeClamp()
{
    QFETCH(QPoint, wanted);
    QFETCH(QRect, video);
    QTEST(FullScreenRules::clampBadge(wanted, QSize(48, 48), video), "placed");
}

void TestFullScreenRules::hoverTips()
{
    QCOMPARE(FullScreenRules::toolBarTip("recordingVideo", false), QString("Start Recording"));
    QCOMPARE(FullScreenRules::toolBarTip("recordingVideo", true), QString("End Recording"));
    // The flag changes the tip of recordingVideo only; here both states give the same text.
    QCOMPARE(FullScreenRules::toolBarTip("screenShot", false), QString("Source Recoding"));
    QCOMPARE(FullScreenRules::toolBarTip("screenShot", true), QString("Source Recoding"));
    // The main window's record button has another name; the others have no tip.
    QVERIFY(FullScreenRules::toolBarTip("recodingVideo", false).isEmpty());
    QVERIFY(FullScreenRules::toolBarTip("settingButton", false).isEmpty());
    QVERIFY(FullScreenRules::toolBarTip(QString(), false).isEmpty());
}

// Runs the tests without creating an application object, which is enough for plain arithmetic and
// strings; a case that needs widgets or an event loop would need another main macro. The moc
// include below it is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_APPLESS_MAIN(TestFullScreenRules)
#include "tst_fullscreenrules.moc"
