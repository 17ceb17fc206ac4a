#pragma once
// Pointer and key events sent to the test's X server with XTest, so they
// pass through the window manager, focus and stacking as a user's would;
// and the window geometry as the server has it. Test code only; GUI thread.
//
// Every call waits until the server has the events (XSync) and lets the
// program's event loop run a little before it returns.

#include <QPoint>
#include <QRect>
#include <QString>

class QWidget;
typedef struct _XDisplay Display;

class XTestInput
{
public:
    XTestInput();
    ~XTestInput();
    XTestInput(const XTestInput&) = delete;
    XTestInput& operator=(const XTestInput&) = delete;

    bool isOpen() const { return m_dpy != nullptr; }
    Display* display() const { return m_dpy; }

    void moveTo(const QPoint& global);
    // X button numbers: 1 left, 2 middle, 3 right, 4/5 wheel.
    void button(int button, bool down);
    void click(int button);
    // Moves in steps with the button held, as a hand would.
    void drag(const QPoint& from, const QPoint& to, int button = 1, int steps = 12);
    // A keysym by name ("Control_L", "f", "Return", "KP_Enter", "space").
    void key(const char* keysym, bool down);
    void key(unsigned long keysym, bool down);
    void tap(const char* keysym);
    // Letters, digits and the keysym-named characters of Latin-1, with
    // Shift for capitals and '_'.
    void type(const QString& ascii);
    // Gives a keysym the keyboard lacks (dead keys on the test server's
    // plain layout) a free key code of its own, for good; false without one.
    // Qt reads the changed map on its own, so let the event loop run before
    // typing it.
    bool bindKeysym(const char* keysym);

    void sync();
    // The window's place and size as the X server has them (Qt's own
    // geometry changes at once, the server's once the window manager has
    // carried the change out).
    QRect serverGeometry(QWidget* window);
    // Waits until the server has the window at Qt's geometry.
    bool waitForServerGeometry(QWidget* window, int timeoutMs = 5000);
    // Waits until the server has held the window at a size other than
    // `size` for `steadyMs` on end: a window manager that answers a quick
    // way into full screen late gives the window the screen's size once
    // more after it left, and the window asks for its own again.
    bool waitForSteadySizeOtherThan(QWidget* window, const QSize& size, int steadyMs, int timeoutMs);

private:
    Display* m_dpy = nullptr;
};
