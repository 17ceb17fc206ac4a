/*
 * Turns Qt buttons, keys and text into X input and sends it over one shared XTestInput. The calls
 * build on each other: typeText() goes through keyClick(), and a click on a widget becomes a click
 * on a global point. Pointer calls end in settle(), which runs the event loop so the program can
 * react before the test goes on. Ask available() first, because the other input calls use the
 * display without checking it.
 */
#include "RealInput.h"

#include "XTestInput.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace RealInput {
namespace {

// The connection is opened at the first call, not when the program loads, and every function here
// shares it.
XTestInput& input()
{
    static XTestInput x;
    return x;
}

// X numbers the buttons 1 left, 2 middle, 3 right. Any other Qt button is sent as a left click.
int xButton(Qt::MouseButton b)
{
    switch (b) {
    case Qt::RightButton:
        return 3;
    case Qt::MiddleButton:
        return 2;
    default:
        return 1;
    }
}

// Letters and digits run in sequence in both Qt and X, so the offset carries over: Key_C is 2 past
// Key_A and gives XK_c. Letters come out small; keyClick() holds Shift for capitals. Keys not in
// the table give NoSymbol.
KeySym keySym(int key)
{
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return XK_a + (key - Qt::Key_A);
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return XK_0 + (key - Qt::Key_0);
    switch (key) {
    case Qt::Key_Escape: return XK_Escape;
    case Qt::Key_Return: return XK_Return;
    case Qt::Key_Enter: return XK_KP_Enter;
    case Qt::Key_Tab: return XK_Tab;
    case Qt::Key_Backspace: return XK_BackSpace;
    case Qt::Key_Space: return XK_space;
    case Qt::Key_Slash: return XK_slash;
    case Qt::Key_Period: return XK_period;
    case Qt::Key_Minus: return XK_minus;
    case Qt::Key_Underscore: return XK_underscore;
    case Qt::Key_Left: return XK_Left;
    case Qt::Key_Right: return XK_Right;
    case Qt::Key_Up: return XK_Up;
    case Qt::Key_Down: return XK_Down;
    case Qt::Key_Home: return XK_Home;
    case Qt::Key_End: return XK_End;
    case Qt::Key_Delete: return XK_Delete;
    default: return NoSymbol;
    }
}

} // namespace

bool available()
{
    int ev = 0, err = 0, major = 0, minor = 0;
    // isOpen() must come first, since the extension query needs a display. The four numbers are
    // demanded by the call and not used.
    return input().isOpen() && XTestQueryExtension(input().display(), &ev, &err, &major, &minor);
}

// The loop tests the time at its end, so even settle(0) handles events once.
void settle(int ms)
{
    QElapsedTimer t;
    t.start();
    // Sleeps between the turns: a busy wait would take the processor from
    // the software renderer and the window manager the test waits for.
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QTest::qSleep(5);
    } while (t.elapsed() < ms);
}

void moveTo(QPoint global)
{
    input().moveTo(global);
    settle(10);
}

void click(QPoint global, Qt::MouseButton button)
{
    moveTo(global);
    input().click(xButton(button));
    // What the click opens or closes shows a moment after the release.
    settle(40);
}

void click(const QWidget* widget, QPoint local)
{
    // (-1, -1) stands for "no point given", so that one point can't be clicked by passing it.
    if (local == QPoint(-1, -1))
        local = widget->rect().center();
    click(widget->mapToGlobal(local));
}

void drag(QPoint from, QPoint to, int steps)
{
    input().drag(from, to, 1, steps);
    settle(40);
}

void keyClick(int qtKey, Qt::KeyboardModifiers modifiers)
{
    const KeySym sym = keySym(qtKey);
    // Returns before any modifier goes down, so an unknown key leaves nothing held.
    if (sym == NoSymbol)
        return;
    if (modifiers & Qt::ControlModifier)
        input().key(XK_Control_L, true);
    if (modifiers & Qt::ShiftModifier)
        input().key(XK_Shift_L, true);
    if (modifiers & Qt::AltModifier)
        input().key(XK_Alt_L, true);
    input().key(sym, true);
    input().key(sym, false);
    // Released in reverse order, as fingers would. XTest changes the keyboard state of the whole
    // server, so a modifier left down would alter every later key.
    if (modifiers & Qt::AltModifier)
        input().key(XK_Alt_L, false);
    if (modifiers & Qt::ShiftModifier)
        input().key(XK_Shift_L, false);
    if (modifiers & Qt::ControlModifier)
        input().key(XK_Control_L, false);
}

// Sends one keyClick() per character and skips those without a branch. The underscore is typed as
// Shift and minus, which relies on a layout that has both on one key, such as the US one.
void typeText(const QString& text)
{
    for (const QChar c : text) {
        const char ch = c.toLatin1();
        if (ch >= 'a' && ch <= 'z')
            keyClick(Qt::Key_A + (ch - 'a'));
        else if (ch >= 'A' && ch <= 'Z')
            keyClick(Qt::Key_A + (ch - 'A'), Qt::ShiftModifier);
        else if (ch >= '0' && ch <= '9')
            keyClick(Qt::Key_0 + (ch - '0'));
        else if (ch == '/')
            keyClick(Qt::Key_Slash);
        else if (ch == '.')
            keyClick(Qt::Key_Period);
        else if (ch == '-')
            keyClick(Qt::Key_Minus);
        else if (ch == '_')
            keyClick(Qt::Key_Minus, Qt::ShiftModifier);
        else if (ch == ' ')
            keyClick(Qt::Key_Space);
    }
}

QString saveScreenshot(const QString& path)
{
    QProcess import;
    import.start(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), path});
    // A program that can't be started, runs past 20 seconds or exits with an error gives the empty
    // result.
    if (!import.waitForFinished(20000) || import.exitCode() != 0)
        return QString();
    return path;
}

// Goes down the server's stack to the first viewable window that holds the point and searches only
// that one. A widget of ours covered there by another program's window therefore gives null.
QWidget* topLevelAt(QPoint global)
{
    Display* d = input().display();
    const Window root = DefaultRootWindow(d);
    Window rootRet = 0, parentRet = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(d, root, &rootRet, &parentRet, &children, &count))
        return nullptr;
    QWidget* found = nullptr;
    // Children come bottom to top: the last one that holds the point and
    // is mapped is what the user sees there.
    for (int i = int(count) - 1; i >= 0 && !found; --i) {
        XWindowAttributes a;
        if (!XGetWindowAttributes(d, children[i], &a) || a.map_state != IsViewable)
            continue;
        int x = 0, y = 0;
        Window child = 0;
        // Gives the window's inner corner in root coordinates, the system `global` is in.
        XTranslateCoordinates(d, children[i], root, 0, 0, &x, &y, &child);
        if (!QRect(x, y, a.width, a.height).contains(global))
            continue;
        // A window manager's frame holds the program's window: look inside.
        QList<Window> stack{children[i]};
        // Taken from the front and added at the back, the list works as a queue: outer windows are
        // looked at before those nested inside them.
        while (!stack.isEmpty() && !found) {
            const Window w = stack.takeFirst();
            for (QWidget* top : QApplication::topLevelWidgets()) {
                // windowHandle() is null while a widget has no native window, so it is tested
                // before the id is read.
                if (top->isVisible() && top->windowHandle() && top->windowHandle()->winId() == WId(w)) {
                    found = top;
                    break;
                }
            }
            Window r = 0, p = 0;
            Window* kids = nullptr;
            unsigned int n = 0;
            if (!found && XQueryTree(d, w, &r, &p, &kids, &n)) {
                for (unsigned int k = 0; k < n; ++k)
                    stack.append(kids[k]);
                if (kids)
                    XFree(kids);
            }
        }
        if (!found)
            break; // someone else's window is on top there
    }
    if (children)
        XFree(children);
    return found;
}

} // namespace RealInput
