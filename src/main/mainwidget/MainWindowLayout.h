#pragma once
// The main window's shapes, computed apart from the widgets: the portrait,
// landscape and live-broadcast (anchor) layouts scaled from a 1920 x 1080
// reference to the PC's screen, the fixed layout while no phone is
// connected, where the window goes after a resize, and the USB badge.
// SolvaneDialog applies the results to its form.
//
// All arithmetic is single precision and truncates toward zero, in the order
// the layouts have always used, so the sizes match to the pixel (1680 / 2.2222223
// is 755.99994, hence a 755 px video area).
//
// Thread: any; no state except gAnchorWindowHeight (GUI thread).
// Units: logical pixels.

#include <QMap>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <optional>

// Limits the video area's height: 886 after a layout for a phone whose
// screen is 2340 high, else 864.
extern int gAnchorWindowHeight;

class MainWindowLayout
{
public:
    enum WindowType {
        WINDOW_VERTICAL = 0,   // portrait video
        WINDOW_HORIZONTAL = 1, // landscape video
        WINDOW_ANCHOR = 2,     // live-broadcast size
    };

    struct Inputs {
        QSize screen;              // the PC's first screen
        QSize deviceSize{-1, -1};  // the phone's screen, shorter side first; -1 x -1 unknown
        float showRatio = 0.0f;    // video width / height, 0 before the first frame
        bool screenExpanding = false;
    };

    struct Result {
        // Geometry of each form part that the layout places, by object name
        // (parent coordinates). A part the layout leaves alone is absent.
        QMap<QString, QRect> parts;
        QSize window;
        int anchorWindowHeight = 864;
        float factor = 1.0f;
        float factorWidth = 1.0f;
        float factorHeight = 1.0f;
        float phoneFactor = 1.0f;
    };

    // The screen factors: fh = height / 1080, fw = width / 1920, f the
    // smaller (fw when equal).
    static float factorHeight(const QSize& screen);
    static float factorWidth(const QSize& screen);
    static float factor(const QSize& screen);
    // width / height < 1.
    static bool isPortraitShaped(const QSize& size);

    // A connected layout of the given type.
    static Result resizeWindow(WindowType type, const Inputs& in);
    // The 960 x 540 layout while no phone is connected.
    static Result defaultLayout();

    // Where the window goes around the centre (cx, cy) after a resize to
    // `window`, inside a screen area of areaSize; none when it stays where it
    // is (same orientation as before on a screen higher than 1080).
    struct Placement {
        int cx = 0, cy = 0;
        QSize window;
        QSize areaSize;        // available area of the window's screen
        QSize screen;          // the PC's first screen
        bool isVertical = false;
        bool wasVertical = false;
        bool isAnchorMode = false;
        bool screenExpanding = false;
    };
    static std::optional<QPoint> placeWindow(const Placement& p);
    // Top-left that centres `window` on `area`; none for an empty area.
    static std::optional<QPoint> centreIn(const QRect& area, const QSize& window);
    // Where the side panel opens above the bottom bar's settings group:
    // `anchor` is that group mapped to the screen at its own position, as
    // the window computes it; the panel keeps its own size.
    static QRect sidePanelGeometry(const QPoint& anchor, int barWidth, int settingWidth, const QSize& screen,
                                   const QSize& panel);

    // The badge picture for the phone's USB type text (case-sensitive), or
    // empty when the badge is hidden.
    static QString usbBadgeFor(const QString& usbType);
};
