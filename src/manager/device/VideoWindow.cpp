/*
 * Gives the window's optional calls empty bodies and keeps the one factory that makes windows for
 * sessions. setFactory has to run before create, which returns null until then.
 */
#include "VideoWindow.h"

namespace {
VideoWindow::Factory& factory()
{
    // Built on first use, so it is ready however early setFactory is called.
    static VideoWindow::Factory f;
    return f;
}
} // namespace

VideoWindow::VideoWindow(QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags) {}

VideoWindow::~VideoWindow() = default;

void VideoWindow::forwardMousePressEvent(QMouseEvent*) {}
void VideoWindow::forwardMouseReleaseEvent(QMouseEvent*) {}
void VideoWindow::forwardMouseDoubleClickEvent(QMouseEvent*) {}
void VideoWindow::forwardMouseMoveEvent(QMouseEvent*) {}
void VideoWindow::forwardWheelEvent(QWheelEvent*) {}
void VideoWindow::forwardKeyPressEvent(QKeyEvent*) {}
void VideoWindow::forwardKeyReleaseEvent(QKeyEvent*) {}
void VideoWindow::forwardFocusOutEvent(QFocusEvent*) {}
void VideoWindow::forwardInputMethodEvent(QInputMethodEvent*) {}
void VideoWindow::forwardDropEvent(QDropEvent*) {}
void VideoWindow::updateKeyboardGeometry(QString) {}
void VideoWindow::showToolBar(bool, bool) {}

void VideoWindow::setFactory(Factory f) { factory() = std::move(f); }

VideoWindow* VideoWindow::create(QWidget* parent)
{
    // Calling an empty std::function would throw, hence the test.
    return factory() ? factory()(parent) : nullptr;
}
