#include "X11MouseTap.h"
#include "FoundationLog.h"

#include <QDebug>

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

namespace {
// Xlib's default error handler ends the process; while the barriers are made
// an error only marks the confinement as failed.
int gBarrierErrors = 0;
int countError(Display*, XErrorEvent*)
{
    ++gBarrierErrors;
    return 0;
}
} // namespace

X11MouseTap::~X11MouseTap()
{
    quitTap();
}

void X11MouseTap::initTap()
{
    if (m_display)
        return;
    Display* display = XOpenDisplay(nullptr);
    int eventBase = 0;
    int errorBase = 0;
    int major = 5;
    int minor = 0;
    // XFixesQueryVersion must be asked before any other XFixes request.
    const bool barriers = display && XFixesQueryExtension(display, &eventBase, &errorBase)
        && XFixesQueryVersion(display, &major, &minor) && major >= 5;
    if (!barriers) {
        if (display)
            XCloseDisplay(display);
        qCInfo(lcFoundation) << "MouseTap: cursor confinement is unsupported (no X server with XFixes 5)";
        m_reported = true;
        return;
    }
    m_display = display;
}

void X11MouseTap::quitTap()
{
    if (!m_display)
        return;
    freeBarriers();
    XCloseDisplay(m_display);
    m_display = nullptr;
}

void X11MouseTap::freeBarriers()
{
    for (unsigned long barrier : qAsConst(m_barriers))
        XFixesDestroyPointerBarrier(m_display, barrier);
    m_barriers.clear();
    // A round trip, so the cursor is free when this returns (other clients,
    // Qt's own connection among them, see the change at once).
    XSync(m_display, False);
}

void X11MouseTap::setCursorClip(QRect rect, bool enable)
{
    const ClipAction action = clipAction(rect, enable);
    if (action == ClipAction::Keep)
        return;
    if (!m_display) {
        if (action == ClipAction::Confine && !m_reported) {
            m_reported = true;
            qCInfo(lcFoundation) << "MouseTap: cursor confinement is unsupported on this desktop";
        }
        return;
    }
    freeBarriers();
    if (action == ClipAction::Free)
        return;

    const QRect area = clipReachableArea(rect);
    const int x0 = area.left();
    const int y0 = area.top();
    // A barrier at x = X stops rightward motion at X - 1, so the far edges
    // sit one pixel beyond the last reachable column and row. A rectangle one
    // pixel wide or high still keeps one column or row reachable.
    const int x1 = qMax(area.right() + 1, x0 + 1);
    const int y1 = qMax(area.bottom() + 1, y0 + 1);
    const Window root = DefaultRootWindow(m_display);
    struct Edge {
        int ax, ay, bx, by, allowed;
    };
    // Each barrier reaches one pixel past the corners, so a diagonal move
    // into a corner meets a barrier and cannot slip between two ends.
    const Edge edges[] = {
        {x0, y0 - 1, x0, y1 + 1, BarrierPositiveX}, // left: only rightward crossings pass
        {x1, y0 - 1, x1, y1 + 1, BarrierNegativeX}, // right
        {x0 - 1, y0, x1 + 1, y0, BarrierPositiveY}, // top
        {x0 - 1, y1, x1 + 1, y1, BarrierNegativeY}, // bottom
    };
    XSync(m_display, False);
    gBarrierErrors = 0;
    const auto previousHandler = XSetErrorHandler(countError);
    for (const Edge& e : edges)
        m_barriers.append(XFixesCreatePointerBarrier(m_display, root, e.ax, e.ay, e.bx, e.by, e.allowed, 0, nullptr));
    XSync(m_display, False);
    XSetErrorHandler(previousHandler);
    if (gBarrierErrors) {
        qCWarning(lcFoundation) << "MouseTap: the X server refused the cursor confinement to" << rect;
        freeBarriers();
        return;
    }

    // A confinement starts with the cursor inside, as it would on any desktop.
    Window rootReturn = 0;
    Window child = 0;
    int px = 0;
    int py = 0;
    int wx = 0;
    int wy = 0;
    unsigned int mask = 0;
    if (XQueryPointer(m_display, root, &rootReturn, &child, &px, &py, &wx, &wy, &mask)) {
        const int cx = qBound(x0, px, x1 - 1);
        const int cy = qBound(y0, py, y1 - 1);
        if (cx != px || cy != py)
            XWarpPointer(m_display, 0, root, 0, 0, 0, 0, cx, cy);
    }
    XSync(m_display, False);
}
