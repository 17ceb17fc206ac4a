/*
 * Computes where the main window's parts and the window itself go, without touching a widget.
 * resizeWindow takes design sizes from a table, scales them by the screen factor, applies the
 * limits of the chosen layout, and then derives positions from the final sizes, so a limit must be
 * applied before the parts are inserted. defaultLayout returns fixed numbers instead. The
 * remaining functions place the finished window and the side panel, and pick a badge picture.
 */
#include "MainWindowLayout.h"

#include "Utils.h"

#include <algorithm>

// resizeWindow reports its own limit in the result and leaves this variable alone; defaultLayout
// passes the value on.
int gAnchorWindowHeight = 864;

namespace {

// A float product or quotient as whole pixels: truncated toward zero.
int px(float v) { return static_cast<int>(v); }

// Stands for a part missing from the table; isValid() is false for it, which is how
// recordingContent can be left out.
const QSize kNoEntry(-1, -1);

} // namespace

float MainWindowLayout::factorHeight(const QSize& screen) { return float(screen.height()) / 1080.0f; }

float MainWindowLayout::factorWidth(const QSize& screen) { return float(screen.width()) / 1920.0f; }

// The smaller ratio makes the scaled design fit both ways: 1366 x 768 gives 0.7115 by width and
// 0.7111 by height, so 0.7111 is used.
float MainWindowLayout::factor(const QSize& screen)
{
    const float fh = factorHeight(screen);
    const float fw = factorWidth(screen);
    return fw <= fh ? fw : fh;
}

bool MainWindowLayout::isPortraitShaped(const QSize& size)
{
    return size.height() > 0 && float(size.width()) / float(size.height()) < 1.0f;
}

MainWindowLayout::Result MainWindowLayout::resizeWindow(WindowType type, const Inputs& in)
{
    Result r;
    const QSize S = in.screen;
    r.factorHeight = factorHeight(S);
    r.factorWidth = factorWidth(S);
    float f = factor(S);
    const bool portraitScreen = isPortraitShaped(S);
    // An unknown (or nonsensical) phone size counts as square, so nothing
    // divides by zero.
    if (in.deviceSize.width() > 0 && in.deviceSize.height() > 0)
        r.phoneFactor = float(in.deviceSize.width()) / float(in.deviceSize.height());
    const float phoneFactor = r.phoneFactor;

    r.anchorWindowHeight = in.deviceSize.height() == 2340 ? 886 : 864;
    const int anchorHeight = r.anchorWindowHeight;

    Utils::initWindowSizeMaps();
    const QMap<QString, QSize>& table = type == WINDOW_VERTICAL ? gWindowSizeMapVertical : gWindowSizeMapHorizontal;
    auto entry = [&table](const char* name) { return table.value(QString::fromLatin1(name), kNoEntry); };

    bool wide = false;
    if (type == WINDOW_VERTICAL) {
        // On a portrait screen the portrait layout keeps its design sizes, subject to the limits
        // further down.
        if (portraitScreen)
            f = 1.0f;
    } else {
        const int bars = entry("aodSettingLayout").width() + entry("navigationButton").width()
            + entry("settingLayout").width() + entry("recordingContent").width();
        // Wide means the four bottom bar groups fit at design width with more than 160 px to
        // spare, so they are not scaled. If they add up to 478, that holds for screens wider than
        // 638.
        wide = S.width() - bars > 160;
    }
    r.factor = f;

    // Design sizes scaled to the screen.
    QSize icon = entry("windowIcon");
    icon.setWidth(px(icon.width() * f));
    QSize action = entry("actionButton");
    if (!wide)
        action.setWidth(std::min(206, px(action.width() * f)));
    QSize menu = entry("menuFrame");
    menu.setWidth(px(menu.width() * f));
    QSize main = entry("mainFrame");
    main = QSize(px(main.width() * f), px(main.height() * f));
    QSize aod = entry("aodSettingLayout");
    QSize nav = entry("navigationButton");
    QSize setting = entry("settingLayout");
    if (!wide) {
        aod.setWidth(px(aod.width() * f));
        nav.setWidth(px(nav.width() * f));
        setting.setWidth(px(setting.width() * f));
    }
    // The portrait layout on a landscape screen does not place recordingContent, so it is absent
    // from the result.
    const bool placesRecording = type != WINDOW_VERTICAL || portraitScreen;
    QSize recording = entry("recordingContent");
    if (placesRecording && !wide && recording.isValid())
        recording.setWidth(px(recording.width() * f));
    QSize state = entry("stateLayout");
    state.setWidth(px(state.width() * f));
    int windowWidth = px(entry("mainWindow").width() * f);
    QPoint iconPos;

    if (type == WINDOW_VERTICAL) {
        menu.setWidth(std::min(menu.width(), 514));
        main.setWidth(std::min(main.width(), 514));
        state.setWidth(std::min(state.width(), 514));
        windowWidth = std::min(windowWidth, 514);
        main.setHeight(std::min(main.height(), 1085));
        iconPos = QPoint(8, 0);
    } else if (type == WINDOW_ANCHOR && !portraitScreen) {
        // The video is as wide as the screen allows, with the height following from the phone's
        // shape. On 1920 x 1080 a 1080 x 2340 phone gives 1920 x 886. With an unknown phone the
        // factor is 1, so the height of 1920 does not fit; it becomes 1080 - 120 = 960 and the
        // width is recomputed to 960.
        int W = std::min(S.width(), 1920);
        int H = in.screenExpanding ? anchorHeight : px(W * phoneFactor);
        if (H >= S.height()) {
            H = S.height() - 120;
            W = px(H / phoneFactor);
        }
        menu.setWidth(W);
        main = QSize(W, H);
        state.setWidth(W);
        windowWidth = W;
        iconPos = QPoint((menu.width() - icon.width()) / 2, 0);
    } else {
        if (portraitScreen) {
            menu.setWidth(S.width());
            main.setWidth(S.width());
        } else {
            menu.setWidth(std::min(menu.width(), 1920));
            main.setWidth(std::min(main.width(), 1920));
        }
        const float maxW = std::min(1920.0f, f * 1680.0f);
        const int low = std::min(main.height(), anchorHeight);
        // A ratio of 0 means no frame yet and would divide by zero, so the table height serves.
        // Otherwise the height follows the video but never drops below that height. At f = 1 a
        // ratio of 1.7778 gives about 945, which the later limit cuts to 864 or 886.
        const float h = in.showRatio == 0.0f ? float(low) : std::max(maxW / in.showRatio, float(low));
        if (portraitScreen) {
            // A portrait screen ignores h and uses its full width: 1080 wide with a phone factor
            // of 0.4615 gives 498.
            main.setHeight(px(main.width() * phoneFactor));
            state.setWidth(S.width());
            windowWidth = S.width();
        } else {
            main.setHeight(px(h));
            state.setWidth(std::min(state.width(), 1920));
            windowWidth = std::min(windowWidth, 1920);
        }
        iconPos = QPoint((menu.width() - icon.width()) / 2, 0);
    }

    r.parts.insert(QStringLiteral("windowIcon"), QRect(iconPos, icon));
    r.parts.insert(QStringLiteral("actionButton"), QRect(QPoint(menu.width() - action.width() - 14, 0), action));
    r.parts.insert(QStringLiteral("menuFrame"), QRect(QPoint(0, 0), menu));
    // Must precede the inserts below, as the bottom bar's position and the window height both use
    // main.height(). The live-broadcast layout on a landscape screen is exempt.
    if (type == WINDOW_HORIZONTAL || portraitScreen)
        main.setHeight(std::min(main.height(), anchorHeight));
    r.parts.insert(QStringLiteral("mainFrame"), QRect(QPoint(0, 48), main));

    r.parts.insert(QStringLiteral("aodSettingLayout"),
                   QRect(QPoint(type == WINDOW_VERTICAL ? 0 : 14, 0), aod));
    r.parts.insert(QStringLiteral("navigationButton"), QRect(QPoint((state.width() - nav.width()) / 2, 0), nav));
    r.parts.insert(QStringLiteral("settingLayout"),
                   QRect(QPoint(state.width() - setting.width() - 14, 0), setting));
    if (placesRecording && recording.isValid()) {
        // Leaves a gap of 74 scaled pixels before the settings group: 960 - 100 - 144 - 74 = 642
        // at f = 1, the same x as in defaultLayout.
        const int x = px(float(state.width() - recording.width() - setting.width()) - f * 74.0f);
        r.parts.insert(QStringLiteral("recordingContent"), QRect(QPoint(x, 0), recording));
    }
    r.parts.insert(QStringLiteral("stateLayout"), QRect(QPoint(0, main.height() + menu.height()), state));
    r.window = QSize(windowWidth, state.height() + main.height() + menu.height());
    return r;
}

// The heights must add up: 48 + 444 puts the bottom bar at 492, and its 48 more make 540.
MainWindowLayout::Result MainWindowLayout::defaultLayout()
{
    Result r;
    r.parts.insert(QStringLiteral("windowIcon"), QRect(350, 0, 260, 48));
    r.parts.insert(QStringLiteral("actionButton"), QRect(898, 0, 48, 48));
    r.parts.insert(QStringLiteral("menuFrame"), QRect(0, 0, 960, 48));
    r.parts.insert(QStringLiteral("mainFrame"), QRect(0, 48, 960, 444));
    r.parts.insert(QStringLiteral("aodSettingLayout"), QRect(14, 0, 90, 48));
    r.parts.insert(QStringLiteral("navigationButton"), QRect(408, 0, 144, 48));
    r.parts.insert(QStringLiteral("settingLayout"), QRect(802, 0, 144, 48));
    r.parts.insert(QStringLiteral("recordingContent"), QRect(642, 0, 100, 48));
    r.parts.insert(QStringLiteral("stateLayout"), QRect(0, 492, 960, 48));
    r.window = QSize(960, 540);
    r.anchorWindowHeight = gAnchorWindowHeight;
    return r;
}

std::optional<QPoint> MainWindowLayout::placeWindow(const Placement& p)
{
    const int W = p.areaSize.width();
    const int H = p.areaSize.height();
    const int w = p.window.width();
    const int h = p.window.height();
    const int x0 = p.cx - w / 2;
    const int y0 = p.cy - h / 2;
    int x = x0 < 0 ? 5 : x0;
    int y = y0 < 0 ? 5 : y0;
    // The right edge once a negative left has been moved to 0. With an area 1920 wide, cx 1800 and
    // w 400, it is 2000, so x goes from 1600 to 1515 and the window ends 5 px inside the area. The
    // vertical axis works alike.
    const int right = p.cx + w / 2 - std::min(x0, 0);
    if (right >= W)
        x = x + (W - right - 5);
    const int bottom = p.cy + h / 2 - std::min(y0, 0);
    if (bottom >= H)
        y = y - 5 + (H - bottom);
    const int screenHeight = p.screen.height();
    if (screenHeight >= 1080 && screenHeight < 1440 && p.isAnchorMode && p.screenExpanding)
        y += 200;
    // A screen exactly 1080 high still gets a position, even when the orientation is unchanged.
    if (p.isVertical == p.wasVertical && screenHeight > 1080)
        return std::nullopt;
    return QPoint(x, y);
}

std::optional<QPoint> MainWindowLayout::centreIn(const QRect& area, const QSize& window)
{
    if (area.isEmpty())
        return std::nullopt;
    // Both centres round the same way: 1920 x 1040 at the origin has (959, 519), a 960 x 540
    // window (479, 269), giving (480, 250).
    return area.center() - QRect(QPoint(0, 0), window).center();
}

QRect MainWindowLayout::sidePanelGeometry(const QPoint& anchor, int barWidth, int settingWidth, const QSize& screen,
                                         const QSize& panel)
{
    const float factor = screen.height() >= 1080 ? 1.2f : 1.0f;
    // With anchor x 1000, bar 960 and settings 144 on a 1080 high screen, 1000 - (960 - 172.8) is
    // 212.8, cut to 212.
    const int x = int(float(anchor.x()) - (float(barWidth) - float(settingWidth) * factor));
    return QRect(QPoint(x, anchor.y() - panel.height() - 5), panel);
}

QString MainWindowLayout::usbBadgeFor(const QString& usbType)
{
    if (usbType.contains(QLatin1String("USB20")) || usbType.contains(QLatin1String("USB2.0")))
        return QStringLiteral(":/image/window/usb2_0.png");
    if (usbType.contains(QLatin1String("USB30")) || usbType.contains(QLatin1String("USB3.0")))
        return QStringLiteral(":/image/window/usb3_0.png");
    if (usbType.contains(QLatin1String("USB31")) || usbType.contains(QLatin1String("USB3.1")))
        return QStringLiteral(":/image/window/usb3_1.png");
    return QString();
}
