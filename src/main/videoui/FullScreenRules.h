#pragma once
// The small decisions of full screen and its companions, apart from the
// widgets so a table test reaches them: when a full-screen switch is taken,
// when the cursor at the screen's edge calls the tool bar, where the tool
// bar's groups go on a screen, where the frame-rate badge sits and how big
// it is, how far it can be dragged and which hover tip the tool bar shows.
//
// Thread: GUI (the tip texts are translated); plain functions without
// state. Units: logical pixels, times in ms since the epoch.

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

class FullScreenRules
{
public:
    // A switch is taken only this long after the last accepted one, so a
    // double click and the shortcut together do not switch twice.
    static constexpr qint64 kSwitchGapMs = 500;
    // The tool bar's height, and the badge's side and font on the reference
    // screen of 1920 x 1080.
    static constexpr int kToolBarHeight = 48;
    static constexpr int kBadgeSide = 48;
    static constexpr int kBadgePointSize = 9;

    // Accepted when more than kSwitchGapMs passed since the last accepted
    // switch; a last time in the future (the clock was set back) refuses.
    static bool switchAccepted(qint64 nowMs, qint64 lastAcceptedMs);

    // The cursor's y (in the full-screen window) is in the top or bottom 2 %
    // of a screen `screenHeight` high: the tool bar shows.
    static bool inToolBarEdge(int y, int screenHeight);

    // Where the tool bar's groups go on a screen, each keeping its own
    // width: the phone keys centred, the settings group 33 px from the right
    // edge, the recording group 93 px left of the settings group, the
    // screen-off group where the form put it; the bar spans the screen at
    // its bottom or top.
    struct ToolBarLayout {
        int navigationX = 0;
        int settingX = 0;
        int recordingX = 0;
        QRect bar;
    };
    static ToolBarLayout toolBarLayout(const QSize& screen, int barHeight, int navigationWidth, int settingWidth,
                                       int recordingWidth, bool bottom);

    // The badge's top-left in its parent: the window's corner (4, 3) in the
    // ordinary window; in full screen or live-broadcast mode the picture's
    // top edge at x 4 for a landscape picture, the picture's corner for a
    // portrait one.
    static QPoint badgePosition(bool fullScreen, bool anchorMode, const QRect& videoRect);
    // The smaller of the screen's width and height scale against the
    // reference screen, in single precision as the badge has always been.
    static float badgeScale(const QSize& screen);
    static int badgeSide(const QSize& screen);
    static int badgePointSize(const QSize& screen);
    // A dragged badge stays inside the picture: its right and bottom edges
    // end on the picture's last column and row. A picture smaller than the
    // badge keeps the badge at the picture's left and top.
    static QPoint clampBadge(const QPoint& topLeft, const QSize& badge, const QRect& videoRect);

    // The tool bar's hover tip (translated) for a tool button of that object
    // name; empty when none is shown.
    static QString toolBarTip(const QString& objectName, bool isRecording);
};
