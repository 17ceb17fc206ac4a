#pragma once
// The arithmetic behind the video window's size and place: the window size
// for a video on a screen (ordinary and live-broadcast modes), the render
// sizes of the ultra-wide mode, where the window stands beside or inside the
// main window, where the ratio holder puts the picture, where the key-map
// surface goes, and the box the cursor is confined to.
//
// The sizes are worked out in single precision on purpose: the window sizes
// users know come from float arithmetic truncated towards zero (a 1600 x 720
// video is 1680 x 755 wide, not 756), and double precision would move some of
// them by a pixel.
//
// Thread: any; plain functions without state. Units: logical pixels, except
// cursorClipRect (screen pixels: logical times the device-pixel ratio).

#include <QPoint>
#include <QRect>
#include <QSize>

class VideoSizeRules
{
public:
    // Reference screen the window sizes are designed against.
    static constexpr int kReferenceWidth = 1920;
    static constexpr int kReferenceHeight = 1080;

    // A float truncated towards zero; 0 for inf or NaN and clamped to the int
    // range, so no conversion is ever undefined.
    static int truncate(float value);

    // width / height in single precision; `fallback` when the height is 0.
    static float ratioOf(const QSize& size, float fallback);
    // Integer width / height is 0; false without a positive height.
    static bool isPortrait(const QSize& frameSize);
    // The phone's short side / long side, 1.0 while the phone has not
    // reported a size (a side of 0 or less counts as not reported).
    static float devicePortraitRatio(const QSize& deviceSize);
    static bool isDeviceSizeReported(const QSize& deviceSize);

    // Ordinary mode: a portrait video is 920 high on the reference screen, a
    // landscape one 1680 wide; other screens scale, with caps of 1080 and
    // 1920; a portrait screen gives a landscape video its whole width.
    static QSize ordinaryWindowSize(const QSize& screen, float ratio);
    // Live-broadcast mode: as wide as the screen up to 1920 and as high as
    // the phone's landscape picture at that width; with the ultra-wide angle
    // on, 886 high for a 2340-high phone and 864 otherwise. Too high for the
    // screen: the screen height less 120, and a width at the phone's ratio.
    static QSize anchorWindowSize(const QSize& screen, const QSize& deviceSize, bool expanding);
    // The render size for a portrait video in live-broadcast mode: a
    // portrait picture as high as the landscape window would be.
    static QSize anchorPortraitRenderSize(const QSize& screen, const QSize& deviceSize);
    // The render size of the ultra-wide mode by the screen height.
    static QSize expandingRenderSize(int screenHeight, bool expanding);

    // Separate-window mode: below the main window's title strip (49 px, 50
    // for a portrait video), a portrait video centred over the main window's
    // frame, a landscape or live-broadcast one flush with its left edge.
    static QPoint separateWindowPosition(const QPoint& mainPos, int frameWidth, int windowWidth,
                                         bool portrait, bool anchor);
    // Single-window mode: centred at the top of the main window's frame.
    static QPoint singleWindowPosition(int frameWidth, int windowWidth);

    // What the ratio holder knows when it places its widget.
    struct HolderState {
        QSize holder;             // the holder's size
        float ratio = -1.0f;      // width / height to keep; <= 0: none yet
        int widgetHeight = 0;     // the held widget's current height
        bool fullScreen = false;  // the video window is full screen
        bool anchor = false;      // the video window is in live-broadcast mode
        float screenRatio = 0.0f; // available screen area, width / height
        bool expanding = false;   // the phone's ultra-wide angle is on
        bool settingAnchor = false; // the shared live-broadcast flag
    };
    // The held widget's geometry in the holder.
    static QRect heldWidgetGeometry(const HolderState& s);

    // Where the key-map surface goes in the overlay: with the ultra-wide
    // angle a 4:3 box as high as the screen (full screen) or the picture,
    // centred in the screen width (full screen, live-broadcast) or the
    // picture's width; otherwise the picture itself.
    static QRect overlayLayoutRect(bool expanding, bool fullScreen, bool anchor, const QSize& screen,
                                   const QRect& renderGeometry);

    // The box the cursor is confined to: the picture's global rectangle with
    // its corners in screen pixels, 10 px in from the left and top and 20 px
    // from the right and bottom edges of that rectangle.
    static QRect cursorClipRect(const QRect& globalRenderRect, qreal devicePixelRatio);
};
