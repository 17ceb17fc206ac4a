/*
 * Works out full-screen behaviour as plain arithmetic on the sizes, positions and times passed in,
 * so the results depend on nothing stored here. The badge functions build on one another: a common
 * scale gives both its side and its font size, while its start position and its drag limit are
 * both taken from the picture's rectangle.
 */
#include "FullScreenRules.h"

#include <QObject>

bool FullScreenRules::switchAccepted(qint64 nowMs, qint64 lastAcceptedMs)
{
    // A negative gap (the clock was set back) refuses as well.
    const qint64 since = nowMs - lastAcceptedMs;
    // Strictly greater: after a switch at 1000, one at 1500 is refused and one at 1501 is taken.
    return since > kSwitchGapMs;
}

bool FullScreenRules::inToolBarEdge(int y, int screenHeight)
{
    // On a screen 1080 high the limits are 1058.4 and 21.6, so rows 0 to 21 and 1059 onwards
    // count.
    return y >= 0.98 * screenHeight || y <= 0.02 * screenHeight;
}

FullScreenRules::ToolBarLayout FullScreenRules::toolBarLayout(const QSize& screen, int barHeight, int navigationWidth,
                                                              int settingWidth, int recordingWidth, bool bottom)
{
    ToolBarLayout layout;
    layout.navigationX = (screen.width() - navigationWidth) / 2;
    layout.settingX = screen.width() - 33 - settingWidth;
    // Both 33 and 93 are measured from the screen's right edge, so the gap between the two groups
    // is always 60. With a width of 1920, settings 200 wide and recording 100 wide, settings start
    // at 1687 and recording runs from 1527 to 1627.
    layout.recordingX = screen.width() - 93 - recordingWidth - settingWidth;
    layout.bar = QRect(0, bottom ? screen.height() - barHeight : 0, screen.width(), barHeight);
    return layout;
}

QPoint FullScreenRules::badgePosition(bool fullScreen, bool anchorMode, const QRect& videoRect)
{
    if (!fullScreen && !anchorMode)
        return QPoint(4, 3);
    // The height test guards the division; an empty or square picture is treated as portrait.
    const bool landscape = videoRect.height() > 0 && float(videoRect.width()) / float(videoRect.height()) > 1.0f;
    if (landscape)
        return QPoint(4, videoRect.top());
    return videoRect.topLeft();
}

float FullScreenRules::badgeScale(const QSize& screen)
{
    return qMin(float(screen.width()) / 1920.0f, float(screen.height()) / 1080.0f);
}

int FullScreenRules::badgeSide(const QSize& screen)
{
    // 1366 x 768 scales by 0.711, so 48 becomes 34.13 and is cut to 34.
    return qMax(0, int(badgeScale(screen) * float(kBadgeSide)));
}

int FullScreenRules::badgePointSize(const QSize& screen)
{
    // A font needs a point size of at least 1.
    return qMax(1, int(badgeScale(screen) * float(kBadgePointSize)));
}

QPoint FullScreenRules::clampBadge(const QPoint& topLeft, const QSize& badge, const QRect& videoRect)
{
    int x = qMin(topLeft.x(), videoRect.right() - badge.width());
    int y = qMin(topLeft.y(), videoRect.bottom() - badge.height());
    // The left and top limits come last so that they win: with a picture 30 wide at x 100 and a
    // badge 48 wide, the right limit gives 81 and this raises it to 100.
    x = qMax(x, videoRect.left());
    y = qMax(y, videoRect.top());
    return QPoint(x, y);
}

QString FullScreenRules::toolBarTip(const QString& objectName, bool isRecording)
{
    if (objectName == QLatin1String("recordingVideo"))
        return isRecording ? QObject::tr("End Recording") : QObject::tr("Start Recording");
    if (objectName == QLatin1String("screenShot"))
        return QObject::tr("Source Recoding");
    return QString();
}
