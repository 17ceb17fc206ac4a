#pragma once
// Input as a user gives it: pointer moves, clicks and key presses sent to
// the X server with XTest, so they pass through the window manager, focus
// and stacking like a person's would, and are delivered to whatever window
// is really under the pointer. Test code only; GUI thread.
//
// Every call waits until the server has the events and lets the program's
// event loop handle them before it returns.

#include <QPoint>
#include <QString>
#include <Qt>

class QWidget;

namespace RealInput {

// False without an X display or without the XTest extension.
bool available();

void moveTo(QPoint global);
void click(QPoint global, Qt::MouseButton button = Qt::LeftButton);
// Clicks a point of a widget (its centre by default), in its coordinates.
void click(const QWidget* widget, QPoint local = QPoint(-1, -1));
// A press, moves in steps to `to`, and a release.
void drag(QPoint from, QPoint to, int steps = 10);

// One key press and release with the modifiers held: Qt::Key_A .. Qt::Key_Z,
// digits, and the keys of the key table in the source.
void keyClick(int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// Types printable ASCII text (letters, digits, '/', '.', '-', '_', blank).
void typeText(const QString& text);

// The top-level X window under a global point, as the server stacks them,
// mapped back to the Qt window that owns it (null when it is none of ours).
QWidget* topLevelAt(QPoint global);

// `import -window root` into `path` (a PNG by its suffix); the path, or
// empty when the grab failed.
QString saveScreenshot(const QString& path);

// Lets the event loop run for about ms milliseconds.
void settle(int ms = 80);

} // namespace RealInput
