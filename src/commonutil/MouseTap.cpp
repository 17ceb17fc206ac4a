/*
 * Chooses the cursor-confinement form once, on first use, and holds the rectangle rules the forms
 * can share.
 */
#include "MouseTap.h"

#include "NullMouseTap.h"
#include "X11MouseTap.h"

#include <QGuiApplication>

namespace {
bool onX11Desktop()
{
    if (QGuiApplication::instance())
        return QGuiApplication::platformName() == QLatin1String("xcb");
    // Without an application object the environment decides; a Wayland session that also sets
    // DISPLAY does not count as X11.
    return !qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}
} // namespace

MouseTap* MouseTap::getInstance()
{
    static MouseTap* instance = nullptr;
    if (!instance) {
        if (onX11Desktop())
            instance = new X11MouseTap;
        else
            instance = new NullMouseTap;
    }
    return instance;
}

MouseTap::ClipAction MouseTap::clipAction(const QRect& rect, bool enable)
{
    if (!enable)
        return ClipAction::Free;
    if (rect.isEmpty())
        return ClipAction::Keep;
    return ClipAction::Confine;
}

QRect MouseTap::clipReachableArea(const QRect& rect)
{
    // 1920x1080 at 0,0 becomes 1919x1079, so the last reachable pixel is 1918,1078.
    return QRect(rect.left(), rect.top(), rect.width() - 1, rect.height() - 1);
}
