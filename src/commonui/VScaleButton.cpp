/*
 * Turns a left-button drag into a run of signed steps: a press stores the pointer position, each
 * move emits the distance since the previous event, and a release ends the run.
 */
#include "VScaleButton.h"

#include <QMouseEvent>
#include <cmath>

VScaleButton::VScaleButton(QWidget* parent)
    : QPushButton(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setStyleSheet("QPushButton{border-image:url(:/image/window/scale_bn_bg.png);background:transparent}");
}

float VScaleButton::scaleStep(int dx, int dy)
{
    // The length is cut to whole pixels: (3, 4) gives 5, (-3, -4) gives -5, and (3, -3) gives -4,
    // since a sum of zero takes the minus sign.
    const int d = static_cast<int>(std::sqrt(static_cast<float>(dx * dx + dy * dy)));
    return static_cast<float>(dx + dy > 0 ? d : -d);
}

void VScaleButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressed = true;
        // Global coordinates, because local ones would shift if the handle moved during the drag.
        m_lastX = event->globalX();
        m_lastY = event->globalY();
    }
}

void VScaleButton::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pressed)
        return;
    const int dx = event->globalX() - m_lastX;
    const int dy = event->globalY() - m_lastY;
    emit onScaleChange(scaleStep(dx, dy));
    m_lastX = event->globalX();
    m_lastY = event->globalY();
}

void VScaleButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_pressed = false;
}
