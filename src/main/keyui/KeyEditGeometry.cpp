/*
 * Places and sizes the editor's items by plain arithmetic on the values passed in, with no state
 * kept between calls. Positions go from pixels to fractions of the surface and back, and a wheel's
 * side goes to a scale and back. The tool panel's size, child layout and bottom inset all hang on
 * one width test.
 */
#include "KeyEditGeometry.h"

#include <QtGlobal>

#include <cmath>

QPoint KeyEditGeometry::dragTo(const QPoint& pos, const QSize& item, const QSize& parent, const QPoint& delta)
{
    const int halfW = item.width() / 2;
    const int halfH = item.height() / 2;
    int x = pos.x() + delta.x();
    if (x < -halfW)
        x = -halfW;
    // With half the width taken off, the centre may reach the parent's far edge: a 40 wide item in
    // a 200 wide parent stops at x 180, centre 200.
    if (x > parent.width() - halfW)
        x = parent.width() - halfW;
    int y = pos.y() + delta.y();
    if (y < -halfH)
        y = -halfH;
    if (y > parent.height() - halfH)
        y = parent.height() - halfH;
    return QPoint(x, y);
}

QPoint KeyEditGeometry::anchorOf(const QRect& geometry)
{
    // Undoes topLeftFor for odd sizes too: x 10 and width 31 give 25.5, cut to 25, and 25 - 15 is
    // 10 again.
    return QPoint(static_cast<int>(geometry.x() + geometry.width() * 0.5),
                  static_cast<int>(geometry.y() + geometry.height() * 0.5));
}

QPoint KeyEditGeometry::topLeftFor(const QPoint& anchor, const QSize& size)
{
    return QPoint(anchor.x() - size.width() / 2, anchor.y() - size.height() / 2);
}

QPoint KeyEditGeometry::pixelAnchor(const QPointF& relative, const QSize& surface)
{
    return QPoint(static_cast<int>(surface.width() * relative.x()), static_cast<int>(surface.height() * relative.y()));
}

QPointF KeyEditGeometry::relative(const QPoint& anchor, const QSize& surface)
{
    // An empty surface gives (0, 0) instead of a division by zero.
    if (surface.width() <= 0 || surface.height() <= 0)
        return QPointF();
    return QPointF(double(anchor.x()) / surface.width(), double(anchor.y()) / surface.height());
}

QPoint KeyEditGeometry::rescaled(const QPoint& anchor, const QSize& from, const QSize& to)
{
    if (from.width() <= 0 || from.height() <= 0)
        return anchor;
    // Rounded, so a surface that grows and shrinks back puts the item back.
    return QPoint(qRound(double(anchor.x()) * to.width() / from.width()),
                  qRound(double(anchor.y()) * to.height() / from.height()));
}

int KeyEditGeometry::steerWheelSide(int surfaceWidth, double scale)
{
    // Width 1000 and scale 0.1 give 123. On width 400 the same scale gives 63, raised to 96, which
    // steerWheelOffset reads back as 0.1825, so a bounded side does not return its original scale.
    const double side = qBound(double(kWheelMin), surfaceWidth * scale + kWheelExtra, double(kWheelMax));
    return static_cast<int>(side);
}

double KeyEditGeometry::steerWheelOffset(int side, int surfaceWidth)
{
    if (surfaceWidth <= 0)
        return 0.0;
    return double(side - kWheelExtra) / surfaceWidth;
}

int KeyEditGeometry::steerWheelStep(int side, int delta)
{
    return qBound(kWheelMin, side + delta, kWheelMax);
}

KeyEditGeometry::WheelLayout KeyEditGeometry::steerWheelLayout(const QSize& wheel)
{
    const int w = wheel.width();
    const int h = wheel.height();
    constexpr int label = 30;
    WheelLayout l;
    l.up = QRect(w / 2 - 15, 6, label, label);
    l.left = QRect(6, h / 2 - 15, label, label);
    l.down = QRect(w / 2 - 15, h - 6 - label, label, label);
    l.right = QRect(w - 6 - label, h / 2 - 15, label, label);
    l.close = QRect(w - 16, 0, 16, 16);
    l.scale = QRect(w - 15, h - 15, 15, 15);
    return l;
}

QSize KeyEditGeometry::toolPanelSize(int surfaceWidth)
{
    // Both widths returned here fall on their own side of the threshold (276 below, 452 on it), so
    // toolPanelChild, given the panel's width, picks the matching layout.
    return isNarrowPanel(surfaceWidth) ? QSize(276, 232) : QSize(452, 145);
}

QPoint KeyEditGeometry::toolPanelPos(int surfaceWidth, const QSize& panel)
{
    // The x turns negative on a surface narrower than the panel: width 200 gives 100 - 138 = -38.
    return QPoint(surfaceWidth / 2 - panel.width() / 2, kPanelTop);
}

QRect KeyEditGeometry::toolPanelChild(PanelChild child, int panelWidth)
{
    const bool narrow = isNarrowPanel(panelWidth);
    const QSize button(76, 28);
    switch (child) {
    case NameEdit:
        return narrow ? QRect(15, 9, 247, 35) : QRect(24, 9, 404, 35);
    case AddButton:
        return QRect(narrow ? QPoint(15, 60) : QPoint(22, 62), button);
    case ResetButton:
        return QRect(narrow ? QPoint(96, 60) : QPoint(104, 62), button);
    case SaveButton:
        return QRect(narrow ? QPoint(15, 106) : QPoint(186, 62), button);
    case SaveAsButton:
        return QRect(narrow ? QPoint(96, 106) : QPoint(268, 62), button);
    case DeleteButton:
        return QRect(narrow ? QPoint(178, 106) : QPoint(354, 62), button);
    case MouseLeftBox:
        return QRect(narrow ? QPoint(15, 165) : QPoint(22, 117), button);
    case MouseRightBox:
        return QRect(narrow ? QPoint(96, 165) : QPoint(104, 117), button);
    case MouseMoveBox:
        return QRect(narrow ? QPoint(178, 165) : QPoint(186, 117), button);
    case SteerWheelBox:
        return QRect(narrow ? QPoint(15, 204) : QPoint(268, 117), button);
    case MapBackpackButton:
        return QRect(narrow ? QPoint(96, 204) : QPoint(354, 117), button);
    case CloseButton:
        return QRect(panelWidth - 36, 0, 36, 36);
    case PanelChildCount:
        break;
    }
    // PanelChildCount is no child and gets an empty rectangle.
    return QRect();
}

int KeyEditGeometry::toolPanelBottomInset(int panelWidth)
{
    // The strip holds the last rows of toggles: 232 - 79 = 153 lies above the narrow row at 165,
    // and 145 - 36 = 109 above the wide row at 117.
    return isNarrowPanel(panelWidth) ? 79 : 36;
}
