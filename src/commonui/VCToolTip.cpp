/*
 * Shows a short text in a black pill-shaped window after a delay. showTip() sets text, size and
 * place at once and restarts a timer, whose event makes the window visible; hideTip() cancels a
 * pending timer as well as a visible tip. A non-zero m_timerId means that a tip is pending, so
 * each path that kills the timer also resets or replaces the id.
 */
#include "VCToolTip.h"

#include "Utils.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTimerEvent>

VCToolTip::VCToolTip(QWidget* parent)
    : QWidget(parent)
    , m_label(new QLabel(this))
{
    setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinMaxButtonsHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setObjectName("CToolTip");
    QFont font("Microsoft YaHei", 10, QFont::Normal);
    m_label->setFont(font);
    m_label->setGeometry(0, 0, 80, 30);
    m_label->setAlignment(Qt::AlignCenter);
    resize(m_label->size());
}

QPoint VCToolTip::tipPosition(int x, int y, const QSize& tipSize, const QSize& screenSize)
{
    int px = x + 10;
    int py = y + 5;
    // At the right edge the tip is pushed back to leave 10 px: for x = 1900, a 100 px tip and a
    // 1920 px screen, 1910 + 100 is too far, so px becomes 1810.
    if (px + tipSize.width() >= screenSize.width())
        px = screenSize.width() - tipSize.width() - 10;
    if (py + tipSize.height() >= screenSize.height())
        py = screenSize.height() - tipSize.height() - 5;
    return QPoint(px, py);
}

void VCToolTip::showTip(const QString& text, int x, int y)
{
    m_label->setText(text);
    // The text is centred, so the extra 20 px leave about 10 on either side.
    const int w = QFontMetrics(m_label->font()).horizontalAdvance(text) + 20;
    m_label->resize(w, 30);
    resize(m_label->size());
    move(tipPosition(x, y, size(), Utils::getInstance()->getScreenSize()));
    // A later call replaces the pending one: shown 500 ms after the last call.
    if (m_timerId != 0)
        killTimer(m_timerId);
    m_timerId = startTimer(500, Qt::CoarseTimer);
}

void VCToolTip::hideTip()
{
    if (m_timerId != 0) {
        killTimer(m_timerId);
        m_timerId = 0;
    }
    if (isVisible())
        hide();
}

void VCToolTip::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_timerId) {
        QWidget::timerEvent(event);
        return;
    }
    if (isHidden())
        show();
    // Qt timers repeat, so it is killed after its first event to act as a single shot.
    killTimer(m_timerId);
    m_timerId = 0;
}

void VCToolTip::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(0, 0, 0, 1);
    gradient.setCoordinateMode(QGradient::ObjectBoundingMode);
    gradient.setColorAt(0, QColor("#000000"));
    gradient.setColorAt(1, QColor("#000000"));
    QPen pen(QBrush(gradient), 2);
    // Leaves room for the 2 px pen: at height 30 the path runs from 1 to 28 and its stroke from 0
    // to 29.
    const QRect r(1, 1, width() - 3, height() - 3);
    const int radius = r.height() / 2;
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    painter.setPen(pen);
    painter.drawPath(path);
    painter.fillPath(path, QColor(0, 0, 0));
    QWidget::paintEvent(event);
}
