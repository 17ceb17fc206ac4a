#pragma once
// The arithmetic of the key-map editor's items, apart from the widgets so a
// table test reaches it: where a dragged item may go, an item's centre, the
// steering wheel's size from its scale and back, the wheel's inner layout,
// the tool panel's size, place and layout, and how items follow a resize of
// the editor surface.
//
// Pure functions. Units: widget pixels of the editor surface (the items'
// parent); relative positions are 0..1 of the surface's width and height.
// Halving is integer halving, as the items place themselves with it.

#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QSize>

class KeyEditGeometry
{
public:
    // Steering wheel: its side is surfaceWidth * scale + kWheelExtra, bounded.
    static constexpr int kWheelMin = 96;
    static constexpr int kWheelMax = 256;
    static constexpr int kWheelExtra = 23;
    // Tool panel: narrow on surfaces below this width, wide from it on. One
    // threshold for the panel's size and its layout, so both always agree.
    static constexpr int kPanelWideFrom = 452;
    static constexpr int kPanelTop = 48;

    // Top-left of an item of size `item` at `pos` after a drag step of
    // `delta`: x bounded to [-w/2, parentW - w/2], y likewise, so at most
    // half the item hangs over an edge.
    static QPoint dragTo(const QPoint& pos, const QSize& item, const QSize& parent, const QPoint& delta);
    // An item's centre: pos + size * 0.5, truncated toward zero.
    static QPoint anchorOf(const QRect& geometry);
    // Top-left that centres an item of `size` on `anchor`.
    static QPoint topLeftFor(const QPoint& anchor, const QSize& size);
    // Pixel point of a relative position, truncated toward zero.
    static QPoint pixelAnchor(const QPointF& relative, const QSize& surface);
    static QPointF relative(const QPoint& anchor, const QSize& surface);
    // The same relative place on a surface of another size.
    static QPoint rescaled(const QPoint& anchor, const QSize& from, const QSize& to);

    static int steerWheelSide(int surfaceWidth, double scale);
    // The scale a wheel of that side stands for: (side - 23) / surfaceWidth.
    static double steerWheelOffset(int side, int surfaceWidth);
    // A scale-handle step: the side grown by delta, bounded.
    static int steerWheelStep(int side, int delta);
    struct WheelLayout {
        QRect up, left, down, right, close, scale;
    };
    static WheelLayout steerWheelLayout(const QSize& wheel);

    static bool isNarrowPanel(int width) { return width < kPanelWideFrom; }
    // 276 x 232 on a narrow surface, else 452 x 145.
    static QSize toolPanelSize(int surfaceWidth);
    // Top centre: (W/2 - panelW/2, 48).
    static QPoint toolPanelPos(int surfaceWidth, const QSize& panel);

    enum PanelChild {
        NameEdit,
        AddButton,
        ResetButton,
        SaveButton,
        SaveAsButton,
        DeleteButton,
        MouseLeftBox,
        MouseRightBox,
        MouseMoveBox,
        SteerWheelBox,
        MapBackpackButton,
        CloseButton,
        PanelChildCount
    };
    // Where each child of a panel of that width goes.
    static QRect toolPanelChild(PanelChild child, int panelWidth);
    // The strip at the panel's bottom that its background leaves uncovered.
    static int toolPanelBottomInset(int panelWidth);
};
