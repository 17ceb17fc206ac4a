// XTest input for the key-map editor tests, apart from the rest: the X
// headers' macros (None, Status, ...) clash with Qt's names.
#include "KeyUiTestSupport.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace KeyUiTest {

// ---- XInput ---------------------------------------------------------------------

XInput::XInput()
    : m_dpy(XOpenDisplay(nullptr))
{
}

XInput::~XInput()
{
    if (m_dpy)
        XCloseDisplay(m_dpy);
}

// Screen -1 means the one the pointer is on. The flush sends the request out, and settling gives
// Qt time to handle it.
void XInput::moveTo(const QPoint& global)
{
    XTestFakeMotionEvent(m_dpy, -1, global.x(), global.y(), CurrentTime);
    XFlush(m_dpy);
    settle(30);
}

void XInput::button(int b, bool down)
{
    XTestFakeButtonEvent(m_dpy, static_cast<unsigned>(b), down ? True : False, CurrentTime);
    XFlush(m_dpy);
    settle(30);
}

void XInput::click(int b)
{
    button(b, true);
    button(b, false);
}

// Moves in equal parts and ends exactly on `to`: from 0 to 100 in 5 steps gives 20, 40, 60, 80,
// 100. With `steps` 0 the button goes down and up at `from`.
void XInput::drag(const QPoint& from, const QPoint& to, int b, int steps)
{
    moveTo(from);
    button(b, true);
    for (int i = 1; i <= steps; ++i)
        moveTo(from + (to - from) * i / steps);
    button(b, false);
}

// Presses the physical key only. The keycode carries no shift state, so the caller holds Shift
// itself.
void XInput::key(const char* keysym, bool down)
{
    const KeyCode code = XKeysymToKeycode(m_dpy, XStringToKeysym(keysym));
    XTestFakeKeyEvent(m_dpy, code, down ? True : False, CurrentTime);
    XFlush(m_dpy);
    settle(30);
}

void XInput::tap(const char* keysym)
{
    key(keysym, true);
    key(keysym, false);
}

void XInput::type(const QString& ascii)
{
    for (const QChar c : ascii) {
        // X knows the underscore by name, while letters and digits are their own keysym names.
        const QByteArray sym = c == QLatin1Char('_') ? QByteArray("underscore") : QString(c).toLatin1();
        // Upper and lower case share a keycode, so "A" needs Shift held around the tap.
        const bool shift = c.isUpper() || c == QLatin1Char('_');
        if (shift)
            key("Shift_L", true);
        tap(sym.constData());
        if (shift)
            key("Shift_L", false);
    }
}

} // namespace KeyUiTest
