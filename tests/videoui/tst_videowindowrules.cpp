// The video window's arithmetic without a window: window sizes for portrait,
// landscape, live-broadcast and ultra-wide videos on several screens
// (single precision, as users know them), phone sizes that were never
// reported or came with a side of 0, the ultra-wide render sizes, where the
// window stands, where the ratio holder puts the picture, the key-map
// surface's 4:3 box, the cursor box, the position clamp, the shortcut state
// and the blocked keys.
#include "VideoInputMapping.h"
#include "VideoInputState.h"
#include "VideoSizeRules.h"

#include <QtTest>
#include <cmath>
#include <limits>

using HolderState = VideoSizeRules::HolderState;
// Qt Test moves table cells through the meta-type system, so a type has to be declared here before
// addColumn and QFETCH can carry it.
Q_DECLARE_METATYPE(HolderState)

namespace {

// One key event fed to VideoInputState. The autoRepeat flag only matters for releases: shortcuts()
// does not pass it on for a press, so a repeated press looks the same as a first one.
struct KeyStep {
    bool press;
    int key;
    bool autoRepeat;
};

} // namespace
// The macro specialises a Qt template, so it has to stand at global scope, after the unnamed
// namespace that holds KeyStep is closed.
Q_DECLARE_METATYPE(QList<KeyStep>)
Q_DECLARE_METATYPE(QList<int>)

class TestVideoWindowRules : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs the private slots as test functions and pairs a test with its table by name:
    // foo_data() fills the rows, then foo() runs once per row. Rename both together, or QFETCH
    // finds no data.
    void truncateNeverUndefined();
    void ordinaryWindowSize_data();
    void ordinaryWindowSize();
    void anchorWindowSize_data();
    void anchorWindowSize();
    void anchorPortraitRenderSize_data();
    void anchorPortraitRenderSize();
    void expandingRenderSize_data();
    void expandingRenderSize();
    void windowPosition_data();
    void windowPosition();
    void heldWidgetGeometry_data();
    void heldWidgetGeometry();
    void overlayLayoutRect_data();
    void overlayLayoutRect();
    void cursorClipRect_data();
    void cursorClipRect();
    void portraitTest_data();
    void portraitTest();
    void releaseClamp_data();
    void releaseClamp();
    void shortcuts_data();
    void shortcuts();
    void blockedKeys_data();
    void blockedKeys();
    void releaseNeedsItsPress();
};

// Converting a float outside the int range is undefined in C++, so truncate() has to settle those
// inputs itself. Values that are not finite become 0, while a finite value that is too large stops
// at the largest int.
void TestVideoWindowRules::truncateNeverUndefined()
{
    QCOMPARE(VideoSizeRules::truncate(std::numeric_limits<float>::quiet_NaN()), 0);
    QCOMPARE(VideoSizeRules::truncate(std::numeric_limits<float>::infinity()), 0);
    QCOMPARE(VideoSizeRules::truncate(-std::numeric_limits<float>::infinity()), 0);
    QCOMPARE(VideoSizeRules::truncate(1e20f), std::numeric_limits<int>::max());
    // Rounding goes towards zero: -2.7 becomes -2, where a floor would give -3.
    QCOMPARE(VideoSizeRules::truncate(-2.7f), -2);
    // The ratio of a 1600 x 720 video in single precision is 2.2222223, and
    // 1680 / 2.2222223 = 755.99994: the window is 755 high, not 756.
    const float r = VideoSizeRules::ratioOf(QSize(1600, 720), 0.5f);
    // QCOMPARE on floats allows a small relative error, so this line alone would not notice a
    // ratio computed in double precision. The truncated height on the next line is the strict
    // check.
    QCOMPARE(r, 2.2222223f);
    QCOMPARE(VideoSizeRules::truncate(1680.0f / r), 755);
    // A height of 0 cannot be divided by, so the second argument comes back as the ratio.
    QCOMPARE(VideoSizeRules::ratioOf(QSize(1600, 0), 0.5f), 0.5f);
}

void TestVideoWindowRules::ordinaryWindowSize_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<QSize>("window");
    const QSize hd(1920, 1080);
    QTest::newRow("portrait 1080x2340") << hd << QSize(1080, 2340) << QSize(424, 920);
    QTest::newRow("landscape 2340x1080") << hd << QSize(2340, 1080) << QSize(1680, 775);
    QTest::newRow("landscape 1600x720 single precision") << hd << QSize(1600, 720) << QSize(1680, 755);
    QTest::newRow("portrait 720x1600") << hd << QSize(720, 1600) << QSize(414, 920);
    QTest::newRow("16:9 1920x1080") << hd << QSize(1920, 1080) << QSize(1680, 945);
    // The height is not limited to the screen here: a ratio of 1 makes the window 1680 high on a
    // screen of 1080.
    QTest::newRow("square counts as landscape") << hd << QSize(1000, 1000) << QSize(1680, 1680);
    QTest::newRow("4k portrait, capped at 1080") << QSize(3840, 2160) << QSize(1080, 2340) << QSize(498, 1080);
    QTest::newRow("4k landscape, capped at 1920") << QSize(3840, 2160) << QSize(2340, 1080) << QSize(1920, 886);
    // A screen whose longer side is 1920 would give 1680 in the landscape rows above, but this one
    // is only 1080 wide. The window takes that width, and 1080 * 1080 / 2340 = 498.5 gives 498.
    QTest::newRow("portrait screen, landscape video") << QSize(1080, 1920) << QSize(2340, 1080) << QSize(1080, 498);
    // The height comes from the screen's shorter side: 1080 gives 920 here just as it does on the
    // 1920x1080 screen, although this screen is 1920 high.
    QTest::newRow("portrait screen, portrait video") << QSize(1080, 1920) << QSize(1080, 2340) << QSize(424, 920);
    QTest::newRow("1366x768 portrait") << QSize(1366, 768) << QSize(1080, 2340) << QSize(301, 654);
    QTest::newRow("1280x720 landscape") << QSize(1280, 720) << QSize(2340, 1080) << QSize(1120, 516);
}

void TestVideoWindowRules::ordinaryWindowSize()
{
    QFETCH(QSize, screen);
    QFETCH(QSize, frame);
    QFETCH(QSize, window);
    QCOMPARE(VideoSizeRules::ordinaryWindowSize(screen, VideoSizeRules::ratioOf(frame, 0.5f)), window);
}

// The device size is given upright and the window lies on its side, so the ratio is the long side
// over the short one: 1920 * 1080 / 2340 = 886.2 gives 886. Without a usable size the window is a
// 960 square, unless the expanding flag is set.
void TestVideoWindowRules::anchorWindowSize_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QSize>("device");
    QTest::addColumn<bool>("expanding");
    QTest::addColumn<QSize>("window");
    const QSize hd(1920, 1080);
    QTest::newRow("1080x2340") << hd << QSize(1080, 2340) << false << QSize(1920, 886);
    QTest::newRow("1080x2340 expanding") << hd << QSize(1080, 2340) << true << QSize(1920, 886);
    QTest::newRow("1080x2400") << hd << QSize(1080, 2400) << false << QSize(1920, 864);
    QTest::newRow("1080x2400 expanding") << hd << QSize(1080, 2400) << true << QSize(1920, 864);
    QTest::newRow("not reported") << hd << QSize(-1, -1) << false << QSize(960, 960);
    QTest::newRow("1366x768") << QSize(1366, 768) << QSize(1080, 2340) << false << QSize(1366, 630);
    QTest::newRow("4k") << QSize(3840, 2160) << QSize(1080, 2340) << false << QSize(1920, 886);
    // A width of 1920 would need a height of 886, more than the 800 available. The height then
    // leads instead: it becomes 680, and 680 * 2340 / 1080 = 1473.3 gives a width of 1473.
    QTest::newRow("too high for the screen") << QSize(1920, 800) << QSize(1080, 2340) << false << QSize(1473, 680);
    // A side of 0 or less is a size the phone did not report.
    QTest::newRow("0x0") << hd << QSize(0, 0) << false << QSize(960, 960);
    QTest::newRow("1080x0") << hd << QSize(1080, 0) << false << QSize(960, 960);
    QTest::newRow("0x2340") << hd << QSize(0, 2340) << false << QSize(960, 960);
    // The long side of 2340 must not be used on its own when the short side is missing. It would
    // lead to the 886 of the 1080x2340 row, whereas the expected 864 is the result for 1080x2400.
    QTest::newRow("0x2340 expanding: no 2340 base") << hd << QSize(0, 2340) << true << QSize(1920, 864);
    QTest::newRow("-5x2340") << hd << QSize(-5, 2340) << false << QSize(960, 960);
}

void TestVideoWindowRules::anchorWindowSize()
{
    QFETCH(QSize, screen);
    QFETCH(QSize, device);
    QFETCH(bool, expanding);
    QFETCH(QSize, window);
    QCOMPARE(VideoSizeRules::anchorWindowSize(screen, device, expanding), window);
}

// The upright picture is as high as the live-broadcast window for the same screen and device, here
// 886, and 886 * 1080 / 2340 = 408.9 gives the width 408. The 960 square for an unreported size
// matches that window too.
void TestVideoWindowRules::anchorPortraitRenderSize_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QSize>("device");
    QTest::addColumn<QSize>("render");
    QTest::newRow("1080x2340") << QSize(1920, 1080) << QSize(1080, 2340) << QSize(408, 886);
    QTest::newRow("not reported") << QSize(1920, 1080) << QSize(-1, -1) << QSize(960, 960);
    QTest::newRow("1080x0") << QSize(1920, 1080) << QSize(1080, 0) << QSize(960, 960);
}

void TestVideoWindowRules::anchorPortraitRenderSize()
{
    QFETCH(QSize, screen);
    QFETCH(QSize, device);
    QFETCH(QSize, render);
    QCOMPARE(VideoSizeRules::anchorPortraitRenderSize(screen, device), render);
}

// The rows sit on both sides of each step, at 720, 1080 and 1440, to pin down that a step belongs
// to the upper band. The flag makes a difference only from 1080 upwards, where it gives 1920x1080
// in both bands.
void TestVideoWindowRules::expandingRenderSize_data()
{
    QTest::addColumn<int>("height");
    QTest::addColumn<QSize>("off");
    QTest::addColumn<QSize>("on");
    QTest::newRow("600") << 600 << QSize(1080, 2340) << QSize(1080, 2340);
    QTest::newRow("719") << 719 << QSize(1080, 2340) << QSize(1080, 2340);
    QTest::newRow("720") << 720 << QSize(960, 432) << QSize(960, 432);
    QTest::newRow("1079") << 1079 << QSize(960, 432) << QSize(960, 432);
    QTest::newRow("1080") << 1080 << QSize(1680, 753) << QSize(1920, 1080);
    QTest::newRow("1439") << 1439 << QSize(1680, 753) << QSize(1920, 1080);
    QTest::newRow("1440") << 1440 << QSize(1920, 865) << QSize(1920, 1080);
    QTest::newRow("2160") << 2160 << QSize(1920, 865) << QSize(1920, 1080);
}

void TestVideoWindowRules::expandingRenderSize()
{
    QFETCH(int, height);
    QFETCH(QSize, off);
    QFETCH(QSize, on);
    QCOMPARE(VideoSizeRules::expandingRenderSize(height, false), off);
    QCOMPARE(VideoSizeRules::expandingRenderSize(height, true), on);
}

// The centred row puts a 424 px window over the 438 px frame: (438 - 424) / 2 = 7, so x is 300 +
// 7. The vertical offset from the main window's 20 is 50 for portrait and 49 for landscape.
void TestVideoWindowRules::windowPosition_data()
{
    QTest::addColumn<bool>("portrait");
    QTest::addColumn<bool>("anchor");
    QTest::addColumn<int>("windowWidth");
    QTest::addColumn<QPoint>("pos");
    // Main window at (300, 20) with a 438 px frame.
    QTest::newRow("portrait, centred over the frame") << true << false << 424 << QPoint(307, 70);
    QTest::newRow("landscape, flush left") << false << false << 1680 << QPoint(300, 69);
    // Centring a 1920 px window over the frame would give x = 300 + (438 - 1920) / 2 = -441, off
    // the left of the screen, so the anchor flag overrides the portrait rule.
    QTest::newRow("live-broadcast portrait, flush left") << true << true << 1920 << QPoint(300, 70);
}

void TestVideoWindowRules::windowPosition()
{
    QFETCH(bool, portrait);
    QFETCH(bool, anchor);
    QFETCH(int, windowWidth);
    QFETCH(QPoint, pos);
    QCOMPARE(VideoSizeRules::separateWindowPosition(QPoint(300, 20), 438, windowWidth, portrait, anchor), pos);
    // The single window uses the same centring, but its result is relative to the frame: 7 without
    // the main window's 300. The check does not depend on the row and simply repeats.
    QCOMPARE(VideoSizeRules::singleWindowPosition(438, 424), QPoint(7, 0));
}

// The rows cover the choice between a picture led by its height and one led by the holder's width,
// and then where it stands in the holder. The three letter rules apply to ultra-wide videos.
void TestVideoWindowRules::heldWidgetGeometry_data()
{
    QTest::addColumn<HolderState>("state");
    QTest::addColumn<QRect>("geometry");
    const float portrait = VideoSizeRules::ratioOf(QSize(1080, 2340), 0);
    const float wide = VideoSizeRules::ratioOf(QSize(2340, 1080), 0);
    const float desktop = 1920.0f / 1080.0f;
    // The arguments are positional, so the three flags are easy to swap. The height is the picture
    // widget's own and may differ from the holder's; settingAnchor is true in exactly the rows
    // where anchor is.
    auto state = [](QSize holder, float ratio, int height, bool full, bool anchor, float sr, bool expanding,
                    bool settingAnchor) {
        HolderState s;
        s.holder = holder;
        s.ratio = ratio;
        s.widgetHeight = height;
        s.fullScreen = full;
        s.anchor = anchor;
        s.screenRatio = sr;
        s.expanding = expanding;
        s.settingAnchor = settingAnchor;
        return s;
    };
    QTest::newRow("windowed portrait")
        << state(QSize(424, 920), portrait, 920, false, false, desktop, false, false) << QRect(0, 0, 424, 920);
    // The width comes from the widget's height, 920 / 2.1667 = 424, and not from the holder's
    // 600x1000, so a larger holder leaves the picture where it was, at the top left.
    QTest::newRow("windowed portrait, window made bigger: picture keeps its size")
        << state(QSize(600, 1000), portrait, 920, false, false, desktop, false, false) << QRect(0, 0, 424, 920);
    // In full screen the widget's 920 is ignored and the holder's 1080 leads: 1080 * 1080 / 2340 =
    // 498.5 gives 498, and (1920 - 498) / 2 = 711.
    QTest::newRow("full screen portrait, centred")
        << state(QSize(1920, 1080), portrait, 920, true, false, desktop, false, false) << QRect(711, 0, 498, 1080);
    QTest::newRow("live-broadcast portrait, centred at the top")
        << state(QSize(1920, 886), portrait, 886, false, true, desktop, false, true) << QRect(756, 0, 408, 886);
    // Here the widget is lower than the holder, so both offsets show: 600 * 1.5 = 900 wide, (1920
    // - 900) / 2 = 510 and (886 - 600) / 2 = 143.
    QTest::newRow("live-broadcast 3:2, centred both ways")
        << state(QSize(1920, 886), 1.5f, 600, false, true, desktop, false, true) << QRect(510, 143, 900, 600);
    QTest::newRow("ultra-wide windowed: full width (rule C), at the top")
        << state(QSize(1680, 900), wide, 775, false, false, desktop, false, false) << QRect(0, 0, 1680, 775);
    // The height leads, and 886 * 2340 / 1080 = 1919.7 is cut to 1919, one pixel short of the
    // holder. Half of that pixel is lost in the integer division, so x stays 0.
    QTest::newRow("ultra-wide live-broadcast: full height (rule A)")
        << state(QSize(1920, 886), wide, 886, false, true, desktop, false, true) << QRect(0, 0, 1919, 886);
    // The height fills the holder, so the width of 2340 exceeds it by 420. Half of that lies
    // beyond each side, hence the negative x, which must not be clamped to 0.
    QTest::newRow("ultra-wide full screen with the ultra-wide angle: cropped sides")
        << state(QSize(1920, 1080), wide, 886, true, false, desktop, true, false) << QRect(-210, 0, 2340, 1080);
    // The width leads without the flag: 1920 * 1080 / 2340 = 886, and (1080 - 886) / 2 = 97 is
    // left above the picture.
    QTest::newRow("ultra-wide full screen: letterboxed")
        << state(QSize(1920, 1080), wide, 886, true, false, desktop, false, false) << QRect(0, 97, 1920, 886);
    // The screen's ratio of 2.37 is above the video's 2.17, so the full height fits without
    // cropping: 2340 wide, with (2560 - 2340) / 2 = 110 at the left.
    QTest::newRow("ultra-wide screen, full screen: full height")
        << state(QSize(2560, 1080), wide, 886, true, false, 2560.0f / 1080.0f, false, false)
        << QRect(110, 0, 2340, 1080);
    // A width of 1680 asks for a height of 775, which is cut to the holder's 700. The width is not
    // reduced to match, so in this case the picture does not keep the video's ratio.
    QTest::newRow("ultra-wide screen, windowed: height capped (rule B)")
        << state(QSize(1680, 700), wide, 700, false, false, 2560.0f / 1080.0f, false, false)
        << QRect(0, 0, 1680, 700);
    // A ratio that is not positive cannot size anything, so both the ratio and the widget's height
    // of 30 are ignored.
    QTest::newRow("no ratio yet: the whole holder")
        << state(QSize(1090, 504), -1.0f, 30, false, false, desktop, false, false) << QRect(0, 0, 1090, 504);
}

void TestVideoWindowRules::heldWidgetGeometry()
{
    QFETCH(HolderState, state);
    QFETCH(QRect, geometry);
    QCOMPARE(VideoSizeRules::heldWidgetGeometry(state), geometry);
}

// With the ultra-wide angle the layout is a centred box of 4:3 whose height comes from the picture
// in a window: 775 * 4 / 3 = 1033 wide, and (1680 - 1033) / 2 = 323. Without it the picture's
// rectangle is returned unchanged.
void TestVideoWindowRules::overlayLayoutRect_data()
{
    QTest::addColumn<bool>("expanding");
    QTest::addColumn<bool>("fullScreen");
    QTest::addColumn<bool>("anchor");
    QTest::addColumn<QRect>("render");
    QTest::addColumn<QRect>("layout");
    // Full screen takes the screen's height of 1080, not the picture's 886: 1080 * 4 / 3 = 1440,
    // and (1920 - 1440) / 2 = 240. The box therefore reaches over the bars above and below the
    // picture.
    QTest::newRow("4:3 box in full screen") << true << true << false << QRect(0, 97, 1920, 886)
                                            << QRect(240, 0, 1440, 1080);
    QTest::newRow("4:3 box in the window") << true << false << false << QRect(0, 0, 1680, 775)
                                           << QRect(323, 0, 1033, 775);
    QTest::newRow("4:3 box in the live-broadcast window") << true << false << true << QRect(0, 0, 1919, 886)
                                                          << QRect(369, 0, 1181, 886);
    QTest::newRow("no ultra-wide angle: the picture") << false << true << false << QRect(711, 0, 498, 1080)
                                                      << QRect(711, 0, 498, 1080);
}

void TestVideoWindowRules::overlayLayoutRect()
{
    QFETCH(bool, expanding);
    QFETCH(bool, fullScreen);
    QFETCH(bool, anchor);
    QFETCH(QRect, render);
    QFETCH(QRect, layout);
    QCOMPARE(VideoSizeRules::overlayLayoutRect(expanding, fullScreen, anchor, QSize(1920, 1080), render), layout);
}

// The corners are scaled first and the margins applied afterwards, 10 at the left and top and 20
// at the right and bottom, so the margins do not grow with the ratio. QRect's right edge is x +
// width - 1: at ratio 2, 899 * 2 - 20 = 1778, and 1778 - 210 + 1 = 1569 wide.
void TestVideoWindowRules::cursorClipRect_data()
{
    QTest::addColumn<QRect>("render");
    QTest::addColumn<qreal>("dpr");
    QTest::addColumn<QRect>("clip");
    QTest::newRow("ratio 1") << QRect(100, 50, 800, 450) << qreal(1.0) << QRect(110, 60, 770, 420);
    QTest::newRow("ratio 2") << QRect(100, 50, 800, 450) << qreal(2.0) << QRect(210, 110, 1569, 869);
    // An odd edge meets a half pixel here: 899 * 1.5 = 1348.5 counts as 1349, so the right edge is
    // 1329 and the width 1329 - 160 + 1 = 1170. Cutting the half off would make it 1169.
    QTest::newRow("ratio 1.5") << QRect(100, 50, 800, 450) << qreal(1.5) << QRect(160, 85, 1170, 645);
    QTest::newRow("no picture") << QRect() << qreal(1.0) << QRect();
}

void TestVideoWindowRules::cursorClipRect()
{
    QFETCH(QRect, render);
    QFETCH(qreal, dpr);
    QFETCH(QRect, clip);
    QCOMPARE(VideoSizeRules::cursorClipRect(render, dpr), clip);
}

// Portrait means strictly higher than wide. A square is therefore landscape, in line with the
// square row of ordinaryWindowSize_data(), and sizes without a usable height are not portrait
// either.
void TestVideoWindowRules::portraitTest_data()
{
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<bool>("portrait");
    QTest::newRow("1080x2340") << QSize(1080, 2340) << true;
    QTest::newRow("2340x1080") << QSize(2340, 1080) << false;
    QTest::newRow("square") << QSize(1000, 1000) << false;
    QTest::newRow("no frame yet") << QSize(-1, -1) << false;
    QTest::newRow("zero height, no division") << QSize(1080, 0) << false;
}

void TestVideoWindowRules::portraitTest()
{
    QFETCH(QSize, frame);
    QFETCH(bool, portrait);
    QCOMPARE(VideoSizeRules::isPortrait(frame), portrait);
}

// The upper limit is the picture's size itself, one past its last pixel, so a clamped position can
// be one that isInside() would reject.
void TestVideoWindowRules::releaseClamp_data()
{
    QTest::addColumn<QPoint>("renderPos");
    QTest::addColumn<QPoint>("clamped");
    QTest::newRow("inside") << QPoint(100, 200) << QPoint(100, 200);
    QTest::newRow("beyond the right edge: the width, not width - 1") << QPoint(500, 300) << QPoint(424, 300);
    QTest::newRow("beyond the bottom right") << QPoint(3000, 3000) << QPoint(424, 920);
    QTest::newRow("above and left") << QPoint(-5, -7) << QPoint(0, 0);
}

void TestVideoWindowRules::releaseClamp()
{
    QFETCH(QPoint, renderPos);
    QFETCH(QPoint, clamped);
    QCOMPARE(VideoInputMapping::clampToRender(renderPos, QSize(424, 920)), clamped);
    // The picture's last column is inside, the one after it is not.
    const QRect area(20, 30, 424, 920);
    // The area starts at (20, 30), so its last pixel is (20 + 424 - 1, 30 + 920 - 1) = (443, 949).
    QVERIFY(VideoInputMapping::isInside(QPoint(443, 949), area));
    QVERIFY(!VideoInputMapping::isInside(QPoint(444, 100), area));
    // The conversion only subtracts the area's top left corner; nothing is scaled.
    QCOMPARE(VideoInputMapping::toRender(QPoint(120, 230), area), QPoint(100, 200));
}

// The two columns run in parallel: fired needs one entry for each step, presses included, or the
// comparison in shortcuts() fails on the length.
void TestVideoWindowRules::shortcuts_data()
{
    QTest::addColumn<QList<KeyStep>>("steps");
    // For each step, the shortcut it fires (NoShortcut = 0).
    QTest::addColumn<QList<int>>("fired");
    const int ctrl = Qt::Key_Control;
    using S = VideoInputState;
    // Builds the plain sequence of Control down, letter down, letter up, Control up. The shortcut
    // stands third because it fires on the letter's release, not on its press.
    auto letter = [&](int key, int shortcut) {
        return qMakePair(QList<KeyStep>{{true, ctrl, false}, {true, key, false}, {false, key, false},
                                        {false, ctrl, false}},
                         QList<int>{0, 0, shortcut, 0});
    };
    const auto f = letter(Qt::Key_F, S::FullScreen);
    QTest::newRow("Ctrl+F on the F release") << f.first << f.second;
    const auto s = letter(Qt::Key_S, S::AppSwitch);
    QTest::newRow("Ctrl+S") << s.first << s.second;
    const auto h = letter(Qt::Key_H, S::GoHome);
    QTest::newRow("Ctrl+H") << h.first << h.second;
    const auto b = letter(Qt::Key_B, S::GoBack);
    QTest::newRow("Ctrl+B") << b.first << b.second;
    // Control has to be still down when the letter comes up; having been down at the letter's
    // press is not enough.
    QTest::newRow("Control released before the letter")
        << QList<KeyStep>{{true, ctrl, false}, {true, Qt::Key_F, false}, {false, ctrl, false},
                          {false, Qt::Key_F, false}}
        << QList<int>{0, 0, 0, 0};
    QTest::newRow("another letter") << QList<KeyStep>{{true, ctrl, false}, {true, Qt::Key_A, false},
                                                      {false, Qt::Key_A, false}, {false, ctrl, false}}
                                    << QList<int>{0, 0, 0, 0};
    QTest::newRow("letter without Control")
        << QList<KeyStep>{{true, Qt::Key_B, false}, {false, Qt::Key_B, false}} << QList<int>{0, 0};
    // Holding a key produces repeated releases as well as presses. Without the autoRepeat check
    // the shortcut would fire at the third step and again at the fifth, before the key is really
    // let go.
    QTest::newRow("a held letter goes back once, on its real release")
        << QList<KeyStep>{{true, ctrl, false},         {true, Qt::Key_B, false}, {false, Qt::Key_B, true},
                          {true, Qt::Key_B, true},     {false, Qt::Key_B, true}, {true, Qt::Key_B, true},
                          {false, Qt::Key_B, false},   {false, ctrl, false}}
        << QList<int>{0, 0, 0, 0, 0, 0, S::GoBack, 0};
    // Firing a shortcut must not clear the Control state, or the second letter would need a new
    // press of Control.
    QTest::newRow("Control held over two letters")
        << QList<KeyStep>{{true, ctrl, false},       {true, Qt::Key_H, false}, {false, Qt::Key_H, false},
                          {true, Qt::Key_B, false},  {false, Qt::Key_B, false}, {false, ctrl, false}}
        << QList<int>{0, 0, S::GoHome, 0, S::GoBack, 0};
}

// A press returns nothing to compare, so it adds a 0 to keep got in step with the expected list.
// Each row starts with a fresh state, so no key stays down from the row before.
void TestVideoWindowRules::shortcuts()
{
    QFETCH(QList<KeyStep>, steps);
    QFETCH(QList<int>, fired);
    VideoInputState state;
    QList<int> got;
    for (const KeyStep& step : steps) {
        if (step.press) {
            state.keyPressed(step.key);
            got << 0;
        } else {
            got << state.keyReleased(step.key, step.autoRepeat);
        }
    }
    QCOMPARE(got, fired);
    // Control goes down with no release after it, so only reset() can have cleared the flag.
    state.keyPressed(Qt::Key_Control);
    state.reset();
    QVERIFY(!state.isCtrlPressed());
}

// A key is blocked only when both the key and the exact package name match. The key constants are
// cast to int because a streamed cell must have the type its column was declared with.
void TestVideoWindowRules::blockedKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("package");
    QTest::addColumn<bool>("blocked");
    const QString video = "com.tencent.qqlive";
    QTest::newRow("Return") << int(Qt::Key_Return) << video << true;
    QTest::newRow("Enter") << int(Qt::Key_Enter) << video << true;
    QTest::newRow("Space") << int(Qt::Key_Space) << video << true;
    QTest::newRow("A") << int(Qt::Key_A) << video << false;
    QTest::newRow("Return in another app") << int(Qt::Key_Return) << QString("com.example.game") << false;
    QTest::newRow("case-sensitive") << int(Qt::Key_Space) << QString("com.Tencent.QQlive") << false;
}

void TestVideoWindowRules::blockedKeys()
{
    QFETCH(int, key);
    QFETCH(QString, package);
    QFETCH(bool, blocked);
    QCOMPARE(VideoInputState::isBlockedKey(key, package), blocked);
}

// A release is accepted once for each press that was sent, and buttons are tracked separately. The
// first accepted release uses the press up, so a second one is refused, and reset() drops presses
// that are still open.
void TestVideoWindowRules::releaseNeedsItsPress()
{
    VideoInputState state;
    QVERIFY(!state.takeRelease(Qt::LeftButton));
    state.pressSent(Qt::LeftButton);
    QVERIFY(!state.takeRelease(Qt::RightButton));
    QVERIFY(state.takeRelease(Qt::LeftButton));
    QVERIFY(!state.takeRelease(Qt::LeftButton));
    state.pressSent(Qt::RightButton);
    state.reset();
    QVERIFY(!state.takeRelease(Qt::RightButton));
}

// These rules need no display, so a main without the GUI application is enough. The moc output is
// included after it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestVideoWindowRules)
#include "tst_videowindowrules.moc"
