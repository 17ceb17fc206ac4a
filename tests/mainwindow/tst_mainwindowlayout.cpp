// The main window's layouts as numbers: the portrait, landscape and
// live-broadcast tables on a 1920 x 1080 screen with a 1080 x 2400 phone,
// the same on 2560 x 1440, 1366 x 768 and a portrait screen, the layout
// while idle, where the window goes after a resize, and the USB badge.
#include "MainWindowLayout.h"

#include <QtTest>

namespace {

using L = MainWindowLayout;
using Parts = QMap<QString, QRect>;

// A ratio of 0 stands for the time before a video frame has arrived, when only the phone's
// reported size is known.
L::Inputs inputs(QSize screen, QSize device = QSize(1080, 2400), float ratio = 0.0f, bool expanding = false)
{
    L::Inputs in;
    in.screen = screen;
    in.deviceSize = device;
    in.showRatio = ratio;
    in.screenExpanding = expanding;
    return in;
}

// Only the parts the row names are compared; others may be anything.
void expectParts(const L::Result& r, const Parts& want)
{
    // The key is looked for first, because value() returns an empty rectangle for a missing part
    // and the message would not say which one it was. A failure here ends this helper, not the
    // calling test.
    for (auto it = want.cbegin(); it != want.cend(); ++it) {
        QVERIFY2(r.parts.contains(it.key()), qPrintable("no geometry for " + it.key()));
        QCOMPARE(r.parts.value(it.key()), it.value());
    }
}

} // namespace

// Lets Inputs be a column of the data table; the types of the other columns are known to Qt
// already.
Q_DECLARE_METATYPE(L::Inputs)

class TestMainWindowLayout : public QObject
{
    Q_OBJECT
private slots:
    void layouts_data();
    void layouts();
    void anchorHeightFollowsPhone();
    void unknownPhoneSize();
    void defaultLayout();
    void placement_data();
    void placement();
    void centre();
    void usbBadge_data();
    void usbBadge();
};

void TestMainWindowLayout::layouts_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<L::Inputs>("in");
    QTest::addColumn<QSize>("window");
    QTest::addColumn<Parts>("parts");

    // Long side over short side, about 2.22; a landscape video area is its width divided by this.
    const float ratio = 2400.0f / 1080.0f;
    const QSize hd(1920, 1080);

    // Heights add up as 48 + 924 + 48 = 1020. The buttons sit relative to their own bar: the
    // navigation button is centred at (438 - 144) / 2 = 147, and the setting button ends 14 pixels
    // before the right edge, 438 - 14 - 72 = 352.
    QTest::newRow("1920x1080 portrait")
        << int(L::WINDOW_VERTICAL) << inputs(hd) << QSize(438, 1020)
        << Parts{{"windowIcon", QRect(8, 0, 180, 48)},     {"actionButton", QRect(218, 0, 206, 48)},
                 {"menuFrame", QRect(0, 0, 438, 48)},      {"mainFrame", QRect(0, 48, 438, 924)},
                 {"stateLayout", QRect(0, 972, 438, 48)},  {"aodSettingLayout", QRect(0, 0, 72, 48)},
                 {"navigationButton", QRect(147, 0, 144, 48)}, {"settingLayout", QRect(352, 0, 72, 48)}};
    // The same rules on a wider bar: (1680 - 144) / 2 = 768 for the navigation button and 1680 -
    // 14 - 144 = 1522 for the wider setting button. The window icon is now centred too, at (1680 -
    // 260) / 2 = 710.
    QTest::newRow("1920x1080 landscape")
        << int(L::WINDOW_HORIZONTAL) << inputs(hd, QSize(1080, 2400), ratio) << QSize(1680, 851)
        << Parts{{"mainFrame", QRect(0, 48, 1680, 755)},    {"stateLayout", QRect(0, 803, 1680, 48)},
                 {"recordingContent", QRect(1362, 0, 100, 48)}, {"windowIcon", QRect(710, 0, 260, 48)},
                 {"actionButton", QRect(1460, 0, 206, 48)}, {"aodSettingLayout", QRect(14, 0, 90, 48)},
                 {"navigationButton", QRect(768, 0, 144, 48)}, {"settingLayout", QRect(1522, 0, 144, 48)}};
    // With no ratio yet, the video area comes out 2 pixels lower in height than in the row above,
    // 753 against 755.
    QTest::newRow("1920x1080 landscape before a frame")
        << int(L::WINDOW_HORIZONTAL) << inputs(hd) << QSize(1680, 849)
        << Parts{{"mainFrame", QRect(0, 48, 1680, 753)}};
    // The full screen width: 1920 / 2.22 gives 864, and the two bars of 48 make it 960.
    QTest::newRow("1920x1080 anchor")
        << int(L::WINDOW_ANCHOR) << inputs(hd, QSize(1080, 2400), ratio) << QSize(1920, 960)
        << Parts{{"mainFrame", QRect(0, 48, 1920, 864)}, {"menuFrame", QRect(0, 0, 1920, 48)},
                 {"windowIcon", QRect(830, 0, 260, 48)}};
    // When expanding, the height follows the phone's size and not the ratio passed in: 1920 * 1080
    // / 2340 is 886, whereas the ratio would give 864.
    QTest::newRow("1920x1080 anchor expanding 2340")
        << int(L::WINDOW_ANCHOR) << inputs(hd, QSize(1080, 2340), ratio, true) << QSize(1920, 982)
        << Parts{{"mainFrame", QRect(0, 48, 1920, 886)}};
    QTest::newRow("2560x1440 portrait")
        << int(L::WINDOW_VERTICAL) << inputs(QSize(2560, 1440)) << QSize(514, 1181)
        << Parts{{"mainFrame", QRect(0, 48, 514, 1085)}, {"windowIcon", QRect(8, 0, 240, 48)}};
    // A landscape window here is 1920 wide, so it gets the same 864 as the anchor layout on the
    // smaller screen.
    QTest::newRow("2560x1440 landscape")
        << int(L::WINDOW_HORIZONTAL) << inputs(QSize(2560, 1440), QSize(1080, 2400), ratio) << QSize(1920, 960)
        << Parts{{"mainFrame", QRect(0, 48, 1920, 864)}};
    // 1194 / 2.22 is 537.3, cut to 537, and with both bars 633.
    QTest::newRow("1366x768 landscape")
        << int(L::WINDOW_HORIZONTAL) << inputs(QSize(1366, 768), QSize(1080, 2400), ratio) << QSize(1194, 633)
        << Parts{{"mainFrame", QRect(0, 48, 1194, 537)}, {"navigationButton", QRect(525, 0, 144, 48)},
                 {"settingLayout", QRect(1036, 0, 144, 48)}, {"aodSettingLayout", QRect(14, 0, 90, 48)}};
    // A screen turned on its side: the whole width, the phone's aspect.
    QTest::newRow("1080x1920 landscape")
        << int(L::WINDOW_HORIZONTAL) << inputs(QSize(1080, 1920), QSize(1080, 2400), ratio) << QSize(1080, 582)
        << Parts{{"mainFrame", QRect(0, 48, 1080, 486)}, {"menuFrame", QRect(0, 0, 1080, 48)}};
    // On a portrait screen the video area never grows beyond the anchor height.
    QTest::newRow("1080x1920 portrait")
        << int(L::WINDOW_VERTICAL) << inputs(QSize(1080, 1920)) << QSize(438, 960)
        << Parts{{"mainFrame", QRect(0, 48, 438, 864)}};
}

// The window type travels as an int and is cast back here, since the enum has no metatype
// declaration of its own.
void TestMainWindowLayout::layouts()
{
    QFETCH(int, type);
    QFETCH(L::Inputs, in);
    QFETCH(QSize, window);
    QFETCH(Parts, parts);
    const L::Result r = L::resizeWindow(L::WindowType(type), in);
    QCOMPARE(r.window, window);
    expectParts(r, parts);
    // The bars always frame the video area.
    QCOMPARE(r.parts.value("stateLayout").top(), r.parts.value("mainFrame").bottom() + 1);
    // The window has no height beyond the three parts, so a change to one of them must reach the
    // window size as well.
    QCOMPARE(r.window.height(), r.parts.value("menuFrame").height() + r.parts.value("mainFrame").height()
                                    + r.parts.value("stateLayout").height());
}

// The anchor height is worked out in the portrait layout too, from the width of the screen: 1920 *
// 1080 / 2340 = 886.15, kept as 886, and 1920 * 1080 / 2400 = 864.
void TestMainWindowLayout::anchorHeightFollowsPhone()
{
    QCOMPARE(L::resizeWindow(L::WINDOW_VERTICAL, inputs(QSize(1920, 1080), QSize(1080, 2340))).anchorWindowHeight, 886);
    QCOMPARE(L::resizeWindow(L::WINDOW_VERTICAL, inputs(QSize(1920, 1080), QSize(1080, 2400))).anchorWindowHeight, 864);
}

void TestMainWindowLayout::unknownPhoneSize()
{
    // Before the phone reports its size (and for a nonsensical one) the
    // phone counts as square; nothing divides by zero.
    for (const QSize device : {QSize(-1, -1), QSize(0, 0), QSize(1080, 0)}) {
        // The sizes cover both sides negative, both zero and one side zero; each must end in a
        // factor of 1 and a video area with equal sides.
        const L::Result r = L::resizeWindow(L::WINDOW_ANCHOR, inputs(QSize(1920, 1080), device));
        QCOMPARE(r.phoneFactor, 1.0f);
        QCOMPARE(r.parts.value("mainFrame"), QRect(0, 48, 960, 960));
    }
}

void TestMainWindowLayout::defaultLayout()
{
    // Takes no input, so these numbers hold for any screen: 48 + 444 + 48 = 540 in height, and the
    // 144-wide navigation button centred at (960 - 144) / 2 = 408.
    const L::Result r = L::defaultLayout();
    QCOMPARE(r.window, QSize(960, 540));
    expectParts(r, Parts{{"windowIcon", QRect(350, 0, 260, 48)},   {"actionButton", QRect(898, 0, 48, 48)},
                         {"menuFrame", QRect(0, 0, 960, 48)},      {"mainFrame", QRect(0, 48, 960, 444)},
                         {"aodSettingLayout", QRect(14, 0, 90, 48)}, {"navigationButton", QRect(408, 0, 144, 48)},
                         {"settingLayout", QRect(802, 0, 144, 48)}, {"recordingContent", QRect(642, 0, 100, 48)},
                         {"stateLayout", QRect(0, 492, 960, 48)}});
}

// The window is placed around a given centre and then kept 5 pixels inside the screen. An empty
// answer means that it stays where it is.
void TestMainWindowLayout::placement_data()
{
    QTest::addColumn<QPoint>("centre");
    QTest::addColumn<QSize>("window");
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<bool>("isVertical");
    QTest::addColumn<bool>("wasVertical");
    QTest::addColumn<bool>("anchorExpanding");
    QTest::addColumn<bool>("moved");
    QTest::addColumn<QPoint>("topLeft");
    const QSize hd(1920, 1080);
    // Half the window is taken off the centre: 300 - 219 = 81 and 540 - 510 = 30.
    QTest::newRow("inside") << QPoint(300, 540) << QSize(438, 1020) << hd << true << false << false << true
                            << QPoint(81, 30);
    // 100 - 219 and 100 - 510 are both negative, so each becomes the gap of 5.
    QTest::newRow("both halves out") << QPoint(100, 100) << QSize(438, 1020) << hd << true << false << false << true
                                     << QPoint(5, 5);
    // 1900 - 840 = 1060 would put the right edge at 2740, so x becomes 1920 - 1680 - 5 = 235. The
    // height is odd: 851 / 2 is cut to 425, which gives y = 115.
    QTest::newRow("right edge pulled in") << QPoint(1900, 540) << QSize(1680, 851) << hd << false << true << false
                                          << true << QPoint(235, 115);
    // 1000 - 150 = 850 would end at 1150, so y becomes 1080 - 300 - 5 = 775.
    QTest::newRow("bottom pulled in") << QPoint(960, 1000) << QSize(438, 300) << hd << true << false << false << true
                                      << QPoint(741, 775);
    QTest::newRow("same orientation on 1080 moves") << QPoint(300, 540) << QSize(438, 1020) << hd << true << true
                                                    << false << true << QPoint(81, 30);
    // Without a change of orientation the larger screen leaves the window alone, while the row
    // above still moves it. The last point is not compared here.
    QTest::newRow("same orientation on 1440 stays") << QPoint(300, 540) << QSize(438, 1020) << QSize(2560, 1440)
                                                    << true << true << false << false << QPoint();
    // As wide as the screen, the window gets x = 1920 - 1920 - 5 = -5: the gap on the right wins
    // over the left edge. For y, 500 - 491 = 9 is moved down by a further 200, and that is not
    // pulled back in.
    QTest::newRow("anchor expanding on 1080 lower") << QPoint(960, 500) << QSize(1920, 982) << hd << false << true
                                                    << true << true << QPoint(-5, 209);
}

void TestMainWindowLayout::placement()
{
    QFETCH(QPoint, centre);
    QFETCH(QSize, window);
    QFETCH(QSize, screen);
    QFETCH(bool, isVertical);
    QFETCH(bool, wasVertical);
    QFETCH(bool, anchorExpanding);
    QFETCH(bool, moved);
    QFETCH(QPoint, topLeft);
    L::Placement p;
    p.cx = centre.x();
    p.cy = centre.y();
    p.window = window;
    // areaSize and screen get the same value, so these rows do not tell the two apart.
    p.areaSize = screen;
    p.screen = screen;
    p.isVertical = isVertical;
    p.wasVertical = wasVertical;
    // One column sets both flags, so the table covers them together or not at all.
    p.isAnchorMode = anchorExpanding;
    p.screenExpanding = anchorExpanding;
    const std::optional<QPoint> got = L::placeWindow(p);
    // Compared first because a mismatch ends the test here, before the empty optional could be
    // read below.
    QCOMPARE(got.has_value(), moved);
    if (moved)
        QCOMPARE(*got, topLeft);
}

void TestMainWindowLayout::centre()
{
    // Half of what is left over on each axis: (1920 - 960) / 2 = 480 and (1080 - 540) / 2 = 270.
    QCOMPARE(L::centreIn(QRect(0, 0, 1920, 1080), QSize(960, 540)), std::optional<QPoint>(QPoint(480, 270)));
    QCOMPARE(L::centreIn(QRect(0, 0, 1920, 1080), QSize(438, 1020)), std::optional<QPoint>(QPoint(741, 30)));
    // An empty area has no centre to offer, so the answer is empty and not a point at or below
    // zero.
    QVERIFY(!L::centreIn(QRect(), QSize(960, 540)).has_value());
}

// The name may stand anywhere in the text and with or without its dot, but the case must match. A
// text without a known name gives an empty path, meaning no badge.
void TestMainWindowLayout::usbBadge_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("badge");
    QTest::newRow("USB3.1") << "SuperSpeedPlus USB3.1" << ":/image/window/usb3_1.png";
    QTest::newRow("USB31") << "USB31" << ":/image/window/usb3_1.png";
    QTest::newRow("USB3.0") << "USB3.0" << ":/image/window/usb3_0.png";
    QTest::newRow("USB30") << "xUSB30x" << ":/image/window/usb3_0.png";
    QTest::newRow("USB2.0") << "USB2.0" << ":/image/window/usb2_0.png";
    QTest::newRow("USB20") << "USB20" << ":/image/window/usb2_0.png";
    QTest::newRow("lower case") << "usb3.1" << "";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("other") << "Thunderbolt" << "";
}

void TestMainWindowLayout::usbBadge()
{
    QFETCH(QString, type);
    QFETCH(QString, badge);
    QCOMPARE(L::usbBadgeFor(type), badge);
}

// Only numbers and path texts are compared and no image is loaded, so the test runs without a
// display.
QTEST_GUILESS_MAIN(TestMainWindowLayout)
#include "tst_mainwindowlayout.moc"
