/*
 * Computes window, picture, overlay and cursor rectangles from sizes and mode flags alone, without
 * touching a widget or keeping state. Ratios are width over height, and pixel sizes worked out in
 * float pass through truncate, which drops the fraction. The window functions choose outer sizes
 * and positions, while heldWidgetGeometry places the picture inside its holder.
 */
#include "VideoSizeRules.h"

#include <algorithm>
#include <climits>
#include <cmath>

int VideoSizeRules::truncate(float value)
{
    // Converting NaN, infinity or an out-of-range float to int is undefined in C++, so these cases
    // are settled before the cast. Infinity gives 0 here, not INT_MAX.
    if (!std::isfinite(value))
        return 0;
    if (value >= static_cast<float>(INT_MAX))
        return INT_MAX;
    if (value <= static_cast<float>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(value);
}

float VideoSizeRules::ratioOf(const QSize& size, float fallback)
{
    if (size.height() == 0)
        return fallback;
    return static_cast<float>(size.width()) / static_cast<float>(size.height());
}

// A 1080x2340 frame divides to 0 and is portrait; 2340x1080 gives 2. A height of 0 or less returns
// false before the division.
bool VideoSizeRules::isPortrait(const QSize& frameSize)
{
    // Integer division, as the orientation test has always been: a square
    // frame counts as landscape.
    return frameSize.height() > 0 && frameSize.width() / frameSize.height() == 0;
}

bool VideoSizeRules::isDeviceSizeReported(const QSize& deviceSize)
{
    return deviceSize.width() > 0 && deviceSize.height() > 0;
}

float VideoSizeRules::devicePortraitRatio(const QSize& deviceSize)
{
    // A "0:0" or "1080:0" screen-size message (malformed text parses as 0)
    // would otherwise divide by zero here and by the ratio further on.
    if (!isDeviceSizeReported(deviceSize))
        return 1.0f;
    return static_cast<float>(deviceSize.width()) / static_cast<float>(deviceSize.height());
}

QSize VideoSizeRules::ordinaryWindowSize(const QSize& screen, float ratio)
{
    const float sw = static_cast<float>(screen.width());
    const float sh = static_cast<float>(screen.height());
    const bool screenPortrait = sw / sh < 1.0f;
    // The scarcer screen dimension sets the scale; a portrait screen is not scaled.
    const float scale = screenPortrait
        ? 1.0f
        : std::min(sh / static_cast<float>(kReferenceHeight), sw / static_cast<float>(kReferenceWidth));
    if (ratio < 1.0f) {
        // Height leads for portrait video: at scale 1 and ratio 0.5 the window is 460x920, unless
        // kReferenceHeight is below 920.
        const int height = truncate(std::min(static_cast<float>(kReferenceHeight), scale * 920.0f));
        return QSize(truncate(static_cast<float>(height) * ratio), height);
    }
    const int width = screenPortrait ? std::min(screen.width(), kReferenceWidth)
                                     : truncate(std::min(static_cast<float>(kReferenceWidth), scale * 1680.0f));
    return QSize(width, truncate(static_cast<float>(width) / ratio));
}

QSize VideoSizeRules::anchorWindowSize(const QSize& screen, const QSize& deviceSize, bool expanding)
{
    // This is short side over long side for a device reported upright, so a landscape height is
    // width times d and a width is height divided by d. For 1080x2340, d is about 0.4615 and a w0
    // of 1920 gives a height of 886.
    const float d = devicePortraitRatio(deviceSize);
    const float base = isDeviceSizeReported(deviceSize) && deviceSize.height() == 2340 ? 886.0f : 864.0f;
    const int w0 = std::min(screen.width(), kReferenceWidth);
    int height = expanding ? truncate(base) : truncate(static_cast<float>(w0) * d);
    // A height that reaches the screen's is replaced and the width is derived again. With no
    // reported size d is 1, so a w0 of 1920 on a 1080-high screen ends as 960x960.
    if (height >= screen.height()) {
        height = screen.height() - 120;
        return QSize(truncate(static_cast<float>(height) / d), height);
    }
    return QSize(w0, height);
}

QSize VideoSizeRules::anchorPortraitRenderSize(const QSize& screen, const QSize& deviceSize)
{
    const float d = devicePortraitRatio(deviceSize);
    const int w0 = std::min(screen.width(), kReferenceWidth);
    int h2 = truncate(static_cast<float>(w0) * d);
    if (h2 >= screen.height())
        h2 = screen.height() - 120;
    // The landscape height is kept and multiplied by d once more to get an upright picture: 886
    // high at 0.4615 is 408 wide.
    return QSize(truncate(static_cast<float>(h2) * d), h2);
}

QSize VideoSizeRules::expandingRenderSize(int screenHeight, bool expanding)
{
    if (screenHeight < 720)
        return QSize(1080, 2340);
    if (screenHeight < 1080)
        return QSize(960, 432);
    // The flag matters only from a screen height of 1080 up: 1200 gives 1920x1080 with it and
    // 1680x753 without.
    if (expanding)
        return QSize(1920, 1080);
    return screenHeight < 1440 ? QSize(1680, 753) : QSize(1920, 865);
}

QPoint VideoSizeRules::separateWindowPosition(const QPoint& mainPos, int frameWidth, int windowWidth,
                                              bool portrait, bool anchor)
{
    int x = mainPos.x();
    // Centres the window on the frame: widths of 1000 and 460 move x by 270. A window wider than
    // the frame moves left instead.
    if (portrait && !anchor)
        x += (frameWidth - windowWidth) / 2;
    const int y = mainPos.y() + 49 + (portrait ? 1 : 0);
    return QPoint(x, y);
}

QPoint VideoSizeRules::singleWindowPosition(int frameWidth, int windowWidth)
{
    return QPoint((frameWidth - windowWidth) / 2, 0);
}

// A ratio of 0 or below, such as the holder's initial -1, skips both branches and fills the
// holder. The flag settingAnchor only helps choose how ultra-wide video fills, while anchor
// decides whether the computed offset is kept.
QRect VideoSizeRules::heldWidgetGeometry(const HolderState& s)
{
    const int W = s.holder.width();
    const int H = s.holder.height();
    const float r = s.ratio;
    int x = 0;
    int y = 0;
    int width = W;
    int height = H;
    if (r > 2.0f) {
        // Ultra-wide video: fill the height and crop the sides (rule A), or
        // fill the width and centre vertically.
        bool fillHeight;
        bool capHeight;
        if (s.screenRatio > 2.0f) {
            fillHeight = s.fullScreen || (s.expanding && s.settingAnchor);
            capHeight = true;
        } else {
            // Here full screen alone is not enough to crop; it also needs expanding, whereas
            // settingAnchor suffices by itself.
            fillHeight = (s.fullScreen && s.expanding) || s.settingAnchor;
            capHeight = false;
        }
        if (fillHeight) {
            height = H;
            width = truncate(static_cast<float>(H) * r);
            // Negative when the sides are cropped: W 1920, H 1080 and r 2.5 give width 2700 and x
            // -390.
            x = (W - width) / 2;
        } else {
            width = W;
            height = truncate(static_cast<float>(W) / r);
            // W 2560 at r 2.5 would be 1024 high; in a holder 1000 high the cap makes it 1000 and
            // y 0.
            if (capHeight)
                height = std::min(H, height);
            y = (H - height) / 2;
        }
    } else if (r > 0.0f) {
        height = s.fullScreen ? H : s.widgetHeight;
        width = truncate(static_cast<float>(height) * r);
        x = (W - width) / 2;
        // Portrait video stays at the top even in anchor mode; only landscape or square video is
        // centred vertically.
        y = s.anchor && r >= 1.0f ? (H - height) / 2 : 0;
    }
    // A windowed video starts at the window's top-left corner: the window is
    // sized to it.
    if (s.fullScreen || s.anchor)
        return QRect(x, y, width, height);
    return QRect(0, 0, width, height);
}

QRect VideoSizeRules::overlayLayoutRect(bool expanding, bool fullScreen, bool anchor, const QSize& screen,
                                        const QRect& renderGeometry)
{
    if (!expanding)
        return renderGeometry;
    // The ultra-wide angle plays the game in a 4:3 box in the middle.
    const int H = fullScreen ? screen.height() : renderGeometry.height();
    // Multiplying first keeps the integer division from reducing 4/3 to 1. In full screen on
    // 2400x1080 the box is 1440 wide and starts at x 480.
    const int w = (H * 4) / 3;
    const int W = fullScreen || anchor ? screen.width() : renderGeometry.width();
    return QRect((W - w) / 2, 0, w, H);
}

QRect VideoSizeRules::cursorClipRect(const QRect& globalRenderRect, qreal devicePixelRatio)
{
    if (globalRenderRect.isEmpty())
        return QRect();
    const QPoint topLeft(qRound(globalRenderRect.left() * devicePixelRatio),
                         qRound(globalRenderRect.top() * devicePixelRatio));
    const QPoint bottomRight(qRound(globalRenderRect.right() * devicePixelRatio),
                             qRound(globalRenderRect.bottom() * devicePixelRatio));
    QRect clip(topLeft, bottomRight);
    // setX/setY move only the left and top edges.
    clip.setX(clip.x() + 10);
    clip.setY(clip.y() + 10);
    // The width has already lost 10 to setX. A span of 0 to 99 thus becomes 10 to 79, and a side
    // of 30 device pixels or fewer leaves an empty rectangle.
    clip.setWidth(clip.width() - 20);
    clip.setHeight(clip.height() - 20);
    return clip;
}
