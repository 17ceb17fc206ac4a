#include "QpaPlatformChoice.h"

QByteArray QpaPlatformChoice::platformFor(const QByteArray& qpaPlatform, const QByteArray& sessionType,
                                          const QByteArray& waylandDisplay, const QByteArray& display)
{
    if (!qpaPlatform.isEmpty())
        return QByteArray();
    const bool wayland = sessionType == "wayland" || !waylandDisplay.isEmpty();
    // Without XWayland there is no X server to go to; Qt's own choice is
    // then the only one that can show a window.
    if (!wayland || display.isEmpty())
        return QByteArray();
    return QByteArrayLiteral("xcb");
}

void QpaPlatformChoice::apply()
{
    const QByteArray p = platformFor(qgetenv("QT_QPA_PLATFORM"), qgetenv("XDG_SESSION_TYPE"),
                                     qgetenv("WAYLAND_DISPLAY"), qgetenv("DISPLAY"));
    if (!p.isEmpty())
        qputenv("QT_QPA_PLATFORM", p);
}
