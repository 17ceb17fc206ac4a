/*
 * Draws the badge's disc and outline first, then lets QLabel draw the centred text over them.
 */
#include "MouseMoveLabel.h"

#include "MouseMoveFrame.h"

#include <QPainter>
#include <QPainterPath>

MouseMoveLabel::MouseMoveLabel(MouseMoveFrame* parent)
    : QLabel(parent)
    , m_parentFrame(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_TranslucentBackground);
    // Presses go to the badge, which drags.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // In the sheet: the program's style sheet sets a size for every widget.
    setStyleSheet(QStringLiteral("QLabel{background:transparent;color:#FFFFFF;font-size:12px;}"));
    QFont f = font();
    f.setPixelSize(12);
    setFont(f);
    setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    setText(QObject::tr("Mouse move"));
    setGeometry(0, 0, 84, 84);
}

MouseMoveLabel::~MouseMoveLabel() = default;

void MouseMoveLabel::paintEvent(QPaintEvent* event)
{
    {
        // The inner block destroys this painter before QLabel::paintEvent opens its own, as a
        // widget takes one active painter at a time.
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPen pen(QColor(255, 255, 255, 56));
        pen.setWidth(2);
        painter.setPen(pen);
        const QRect r = rect();
        // At 84 x 84, right() is 83, so this is an 81 px square from (1, 1), inset for the outer
        // half of the 2 px pen.
        const QRect circle(r.left() + 1, r.top() + 1, r.right() - 2, r.bottom() - 2);
        // Integer division: 81 gives 40, not 40.5.
        const qreal radius = circle.height() / 2;
        QPainterPath path;
        path.addRoundedRect(circle, radius, radius, Qt::AbsoluteSize);
        painter.drawPath(path);
        painter.fillPath(path, QColor(0, 0, 0, 128));
    }
    QLabel::paintEvent(event);
}
