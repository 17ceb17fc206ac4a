/*
 * Draws a slider from two pictures and a handle label, and keeps the handle's place and the
 * progress value in step. Progress is set either by setProgress, which derives the handle position
 * from the value, or by a drag, which derives the value from the handle position. Both emit
 * progressChanged; progressChangeFinished follows only the release that ends a drag. Painting
 * reads the progress alone.
 */
#include "VSliderBar.h"

#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

VSliderBar::VSliderBar(QWidget* parent)
    : QWidget(parent)
    , m_handle(new QLabel(this))
    , m_track(new QImage(":/image/window/progress_1.png"))
    , m_fill(new QImage(":/image/window/progress_2.png"))
{
    m_handle->setPixmap(QPixmap(":/image/window/slider_icon.png"));
    m_handle->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // A new child widget keeps the default size (100 x 30) until laid out.
    m_handle->resize(100, 30);
    m_handle->move(0, 0);
    resize(m_track->width(), m_handle->height());
}

VSliderBar::~VSliderBar()
{
    delete m_track;
    delete m_fill;
}

int VSliderBar::range() const
{
    return m_track->width() - 2 * m_margin;
}

int VSliderBar::handleX() const
{
    return m_handle->x();
}

int VSliderBar::handleWidth() const
{
    return m_handle->width();
}

int VSliderBar::fillEnd() const
{
    // The fill starts at the picture's left edge, so the margin is added: with a range of 264,
    // progress 50 ends at 18 + 132 = 150.
    return m_margin + (range() * qMin(m_progress, 100)) / 100;
}

void VSliderBar::setProgress(int value)
{
    m_progress = qMin(value, 100);
    m_handle->move((range() * m_progress) / 100, 0);
    emit progressChanged();
    update();
}

void VSliderBar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        const int x = event->pos().x();
        // A drag starts only strictly inside the label, whose full width counts, not just the part
        // its icon covers.
        if (x > m_handle->x() && x < m_handle->x() + m_handle->width()) {
            m_pressed = true;
            m_lastGlobalX = event->globalX();
        } else {
            m_pressed = false;
        }
    }
    event->accept();
}

void VSliderBar::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pressed)
        return;
    const int dx = event->globalX() - m_lastGlobalX;
    const int r = range();
    int x = m_handle->x() + dx;
    if (x < 0)
        x = 0;
    else if (x > r)
        x = r;
    m_handle->move(x, 0);
    // Stored even when the handle was held at an end, so it leaves that end as soon as the pointer
    // turns back.
    m_lastGlobalX = event->globalX();
    // Rounded down: x = 131 of 264 gives 49. The handle stays at 131, although setProgress(49)
    // would put it at 129.
    m_progress = static_cast<int>(static_cast<float>(x) / static_cast<float>(r) * 100.0f);
    update();
    m_changed = true;
    emit progressChanged();
}

void VSliderBar::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressed = false;
        event->accept();
        if (m_changed) {
            // Set only by a move during the drag, so a plain click on the handle reports no
            // finished change.
            m_changed = false;
            emit progressChangeFinished();
        }
    }
}

void VSliderBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const int y0 = m_handle->height() / 2 - m_track->height() / 2;
    painter.drawImage(QPoint(0, y0), *m_track);
    if (m_progress > 100)
        m_progress = 100;
    painter.drawImage(QPoint(0, y0), *m_fill, QRect(0, 0, fillEnd(), m_fill->height()));
}
