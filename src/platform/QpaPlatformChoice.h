#pragma once
// On a Wayland desktop the program runs through XWayland (Qt's xcb platform):
// the video window's companions, the key-map overlay and the cursor
// confinement need global window positions and pointer barriers, which
// Wayland does not give to applications. A platform the user chose with
// QT_QPA_PLATFORM is kept.
//
// Thread: main, before the application object. No state.

#include <QByteArray>

class QpaPlatformChoice
{
public:
    // Sets QT_QPA_PLATFORM=xcb when platformFor() says so.
    static void apply();
    // The platform to force ("xcb"), or empty to leave Qt's choice, from the
    // user's QT_QPA_PLATFORM, XDG_SESSION_TYPE, WAYLAND_DISPLAY and DISPLAY.
    static QByteArray platformFor(const QByteArray& qpaPlatform, const QByteArray& sessionType,
                                  const QByteArray& waylandDisplay, const QByteArray& display);
};
