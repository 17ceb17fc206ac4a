/*
 * Animates a rotating picture: each timer event advances the angle and requests a repaint, which
 * draws the image at that angle. stop() keeps the angle, so a later start() continues from there.
 */
#include "VCycleProgress.h"

#include <QPainter>
#include <QTimerEvent>

VCycleProgress::VCycleProgress(QWidget* parent)
    : QLabel(parent)
    , m_image(":/image/window/loading.png")
{
}

void VCycleProgress::start(int intervalMs)
{
    if (m_timerId == 0)
        m_timerId = startTimer(intervalMs, Qt::CoarseTimer);
}

void VCycleProgress::stop()
{
    if (m_timerId != 0)
        killTimer(m_timerId);
    m_timerId = 0;
}

void VCycleProgress::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_timerId) {
        QLabel::timerEvent(event);
        return;
    }
    m_angle += 5.0;
    update();
    // With 3 loops the limit is 1080 degrees: tick 216 only reaches it, tick 217 (1085) is the
    // first to emit.
    if (m_angle > m_minLoops * 360)
        emit runMinLoopsEnough();
}

void VCycleProgress::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const qreal cx = m_image.width() / 2.0;
    const qreal cy = m_image.height() / 2.0;
    // Moves the origin to the image's centre and back, so it turns in place.
    painter.translate(cx, cy);
    painter.rotate(m_angle);
    painter.translate(-cx, -cy);
    painter.drawPixmap(0, 0, m_image);
}
