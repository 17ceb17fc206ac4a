/*
 * Fakes pointer and key events with XTest over an X connection of its own, apart from Qt's, and
 * asks the server where windows really are. Each event is followed by sync(), so the server has
 * processed it, and by RealInput::settle(), so Qt gets its turn. Clicks, drags and typed text are
 * built from button(), moveTo() and key().
 */
#include "XTestInput.h"

#include "RealInput.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QWidget>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

// A null name means the display from the DISPLAY variable; the pointer stays null when it can't be
// opened.
XTestInput::XTestInput() : m_dpy(XOpenDisplay(nullptr)) {}

XTestInput::~XTestInput()
{
    if (m_dpy)
        XCloseDisplay(m_dpy);
}

void XTestInput::sync()
{
    XSync(m_dpy, False);
}

// The steady timer runs while the size differs and is dropped as soon as the old size is back.
// With steadyMs at 200, a return after 150 ms starts the wait over; a change between two other
// sizes does not.
bool XTestInput::waitForSteadySizeOtherThan(QWidget* window, const QSize& size, int steadyMs, int timeoutMs)
{
    QElapsedTimer total;
    total.start();
    QElapsedTimer steady;
    while (total.elapsed() < timeoutMs) {
        if (serverGeometry(window).size() == size)
            steady.invalidate();
        else if (!steady.isValid())
            steady.start();
        else if (steady.elapsed() >= steadyMs)
            return true;
        RealInput::settle(20);
    }
    qWarning() << "server geometry" << serverGeometry(window) << "not steadily other than" << size;
    return false;
}

void XTestInput::moveTo(const QPoint& global)
{
    // Screen -1 means the one the pointer is on.
    XTestFakeMotionEvent(m_dpy, -1, global.x(), global.y(), CurrentTime);
    sync();
    RealInput::settle(30);
}

void XTestInput::button(int button, bool down)
{
    XTestFakeButtonEvent(m_dpy, static_cast<unsigned>(button), down ? True : False, CurrentTime);
    sync();
    // The window manager holds every click on a window for a moment (click
    // to focus) and then lets it through at wherever the pointer is by
    // then: wait for that before the pointer moves on, as a hand would.
    RealInput::settle(40);
}

void XTestInput::click(int b)
{
    button(b, true);
    button(b, false);
}

void XTestInput::drag(const QPoint& from, const QPoint& to, int b, int steps)
{
    moveTo(from);
    button(b, true);
    // Multiplying before dividing makes the last step land exactly on `to`: from 0 to 100 in 4
    // steps gives 25, 50, 75, 100. With no steps the button goes down and up at `from`.
    for (int i = 1; i <= steps; ++i)
        moveTo(from + (to - from) * i / steps);
    button(b, false);
}

void XTestInput::key(unsigned long keysym, bool down)
{
    // XTest sends keycodes, not symbols. A symbol that no key carries gives 0 and is skipped;
    // bindKeysym() can put it on a key first.
    const KeyCode code = XKeysymToKeycode(m_dpy, KeySym(keysym));
    if (!code)
        return;
    XTestFakeKeyEvent(m_dpy, code, down ? True : False, CurrentTime);
    sync();
    RealInput::settle(30);
}

void XTestInput::key(const char* keysym, bool down)
{
    key(static_cast<unsigned long>(XStringToKeysym(keysym)), down);
}

void XTestInput::tap(const char* keysym)
{
    key(keysym, true);
    key(keysym, false);
}

void XTestInput::type(const QString& ascii)
{
    for (const QChar c : ascii) {
        // In X, letters and digits are named by the character itself, while the underscore goes by
        // a word.
        const QByteArray sym = c == QLatin1Char('_') ? QByteArray("underscore") : QString(c).toLatin1();
        // Capital and small letters share a key, so the keycode alone would type the small one.
        const bool shift = c.isUpper() || c == QLatin1Char('_');
        if (shift)
            key("Shift_L", true);
        tap(sym.constData());
        if (shift)
            key("Shift_L", false);
    }
}

bool XTestInput::bindKeysym(const char* keysym)
{
    const KeySym sym = XStringToKeysym(keysym);
    if (sym == NoSymbol)
        return false;
    if (XKeysymToKeycode(m_dpy, sym) != 0)
        return true;
    int minCode = 0;
    int maxCode = 0;
    XDisplayKeycodes(m_dpy, &minCode, &maxCode);
    int perCode = 0;
    // The map is one flat table with perCode entries per key. With minCode 8 and perCode 7,
    // keycode 10 owns entries 14 to 20; a key counts as free when all of its entries are NoSymbol.
    KeySym* map = XGetKeyboardMapping(m_dpy, KeyCode(minCode), maxCode - minCode + 1, &perCode);
    int freeCode = 0;
    for (int code = maxCode; code >= minCode && !freeCode; --code) {
        bool empty = true;
        for (int i = 0; i < perCode; ++i)
            empty = empty && map[(code - minCode) * perCode + i] == NoSymbol;
        if (empty)
            freeCode = code;
    }
    XFree(map);
    if (!freeCode)
        return false;
    // The symbol fills the plain and the shifted place, so it comes out with or without Shift. The
    // new mapping applies to every program on the server.
    KeySym syms[2] = {sym, sym};
    XChangeKeyboardMapping(m_dpy, freeCode, 2, syms, 1);
    sync();
    return true;
}

QRect XTestInput::serverGeometry(QWidget* window)
{
    const Window id = static_cast<Window>(window->winId());
    Window root = 0;
    int x = 0;
    int y = 0;
    unsigned int width = 0;
    unsigned int height = 0;
    unsigned int border = 0;
    unsigned int depth = 0;
    if (!XGetGeometry(m_dpy, id, &root, &x, &y, &width, &height, &border, &depth))
        return QRect();
    Window child = 0;
    int gx = 0;
    int gy = 0;
    // XGetGeometry's position is relative to the parent, often the window manager's frame, so the
    // corner is translated to the root to compare with Qt's global coordinates.
    XTranslateCoordinates(m_dpy, id, root, 0, 0, &gx, &gy, &child);
    return QRect(gx, gy, int(width), int(height));
}

bool XTestInput::waitForServerGeometry(QWidget* window, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < timeoutMs) {
        // Worked out anew each turn, because Qt's own idea of the geometry can also change while
        // events are handled.
        const QRect expected(window->mapToGlobal(QPoint(0, 0)), window->size());
        if (serverGeometry(window) == expected) {
            // And let Qt take the server's answer in.
            RealInput::settle(30);
            return true;
        }
        RealInput::settle(20);
    }
    qWarning() << "server geometry" << serverGeometry(window) << "Qt geometry"
               << QRect(window->mapToGlobal(QPoint(0, 0)), window->size());
    return false;
}
