/*
 * Draws the badge and lets it be dragged, with m_videoRect as the shared input of placement and
 * dragging, so that rectangle must be current before either runs. A left press sets m_isPressed,
 * which paintEvent reads for its colours; only timerEvent clears it, once the timer started by a
 * release expires. m_timerId is 0 while no timer runs, so a new press or release can cancel a
 * pending one.
 */
#include "VideoFPSWidget.h"

#include "FullScreenRules.h"
#include "Utils.h"
#include "ui_VideoFPSWidget.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimerEvent>

namespace {
// How long the badge stays highlighted after a release.
constexpr int kHighlightMs = 1000;
} // namespace

VideoFPSWidget::VideoFPSWidget(QWidget* parent) : QWidget(parent), ui(new Ui_VideoFPSWidget)
{
    ui->setupUi(this);
}

VideoFPSWidget::~VideoFPSWidget()
{
    delete ui;
}

void VideoFPSWidget::adjustPosition(bool fullScreen, bool anchorMode)
{
    move(FullScreenRules::badgePosition(fullScreen, anchorMode, m_videoRect));
    const QSize screen = Utils::getInstance()->getScreenSize();
    const int side = FullScreenRules::badgeSide(screen);
    resize(side, side);
    ui->fpsVerticalWidget->resize(side, side);
    const int pointSize = FullScreenRules::badgePointSize(screen);
    for (QLabel* label : {ui->countLabel, ui->titleLabel}) {
        QFont font = label->font();
        font.setPointSize(pointSize);
        label->setFont(font);
    }
}

void VideoFPSWidget::setFpsText(QString text)
{
    ui->countLabel->setText(text);
}

QString VideoFPSWidget::fpsText() const
{
    return ui->countLabel->text();
}

void VideoFPSWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // frameGeometry() is in the parent's coordinates, so the offset also absorbs the parent's
    // screen origin. With the parent at (100,100) and the badge at (20,20), a press at (125,125)
    // stores (105,105), and moving to (135,125) asks for (30,20).
    m_dragOffset = event->globalPos() - frameGeometry().topLeft();
    event->accept();
    m_isPressed = true;
    // A press during the highlight of the last release keeps it lit.
    if (m_timerId) {
        killTimer(m_timerId);
        m_timerId = 0;
    }
    update();
}

void VideoFPSWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    move(FullScreenRules::clampBadge(event->globalPos() - m_dragOffset, size(), m_videoRect));
    event->accept();
}

void VideoFPSWidget::mouseReleaseEvent(QMouseEvent* event)
{
    Q_UNUSED(event);
    // Without this kill the old timer's id would be lost, and it would keep firing with timerEvent
    // ignoring it.
    if (m_timerId)
        killTimer(m_timerId);
    m_timerId = startTimer(kHighlightMs, Qt::CoarseTimer);
}

void VideoFPSWidget::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_timerId)
        return;
    // startTimer repeats until killed, so the first tick ends it.
    killTimer(m_timerId);
    m_timerId = 0;
    m_isPressed = false;
    update();
}

void VideoFPSWidget::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect r = rect();
    // The last two arguments are width and height: a side of 60 gives a 57-pixel outline at (1,1),
    // leaving room for the half of the 2-pixel pen that falls outside the path.
    const QRect outline(r.left() + 1, r.top() + 1, r.right() - 2, r.bottom() - 2);
    const int radius = outline.height() / 2;
    QPainterPath path;
    path.addRoundedRect(outline, radius, radius);

    QLinearGradient gradient(0, 0, 0, 1);
    // Coordinates 0 to 1 then span the painted shape, so the colours run top to bottom at whatever
    // size the badge has.
    gradient.setCoordinateMode(QGradient::ObjectBoundingMode);
    gradient.setColorAt(0, QColor::fromRgba(m_isPressed ? 0xFFFF0000 : 0x40FF0000));
    gradient.setColorAt(1, QColor::fromRgba(m_isPressed ? 0xFF0000FF : 0x400000FF));
    painter.setPen(QPen(QBrush(gradient), 2));
    painter.fillPath(path, QColor(0, 0, 0, m_isPressed ? 255 : 30));
    painter.drawPath(path);
    painter.end();
    QWidget::paintEvent(event);
}
