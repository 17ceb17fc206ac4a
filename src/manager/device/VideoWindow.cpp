#include "VideoWindow.h"

namespace {
VideoWindow::Factory& factory()
{
    static VideoWindow::Factory f;
    return f;
}
} // namespace

VideoWindow::VideoWindow(QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags) {}

VideoWindow::~VideoWindow() = default;

void VideoWindow::setFactory(Factory f) { factory() = std::move(f); }

VideoWindow* VideoWindow::create(QWidget* parent)
{
    return factory() ? factory()(parent) : nullptr;
}
