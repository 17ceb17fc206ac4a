/*
 * Sizes and paints a key cap. The constructor and setText both end in fit, which asks sizing for a
 * point size and box, then applies them to the font, style sheet and widget. Painting draws the
 * outline under QLabel's own text, and m_selected decides its opacity.
 */
#include "KeyLabel.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

KeyLabel::KeyLabel(QString text, QWidget* parent, int type)
    : QLabel(parent)
    , m_type(type)
{
    setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    setText(text);
}

KeyLabel::~KeyLabel() = default;

KeyLabel::Sizing KeyLabel::sizing(const QString& text, int type, const QFont& base)
{
    Sizing s;
    if (type == 1) {
        s.pointSize = 18;
        s.size = QSize(30, 30);
        return s;
    }
    // Past five characters the width follows the text: if it measures 70 px and "M" 14, the cap is
    // 70 - 14 + 46 = 102 px wide.
    const int chars = text.size();
    if (chars > 5) {
        s.pointSize = 12;
        QFont font(base);
        font.setPointSize(12);
        const QFontMetrics metrics(font);
        // As wide as the text, with the cap's rounding around it.
        s.size = QSize(metrics.horizontalAdvance(text) - metrics.horizontalAdvance(QStringLiteral("M")) + 46, 46);
    } else {
        s.pointSize = chars >= 4 ? 12 : 18;
        s.size = QSize(46, 46);
    }
    return s;
}

void KeyLabel::setText(const QString& text)
{
    QLabel::setText(text);
    fit();
}

void KeyLabel::fit()
{
    const Sizing s = sizing(text(), m_type, QFont());
    QFont f = font();
    f.setPointSize(s.pointSize);
    setFont(f);
    // In the sheet as well: the program's style sheet sets a font size for
    // every widget, which would win over setFont.
    setStyleSheet(QStringLiteral("QLabel{background:transparent;color:#FFFFFF;font-size:%1pt;}").arg(s.pointSize));
    resize(s.size);
}

void KeyLabel::setSelected(bool selected)
{
    m_selected = selected ? 1 : 0;
    repaint();
}

void KeyLabel::paintEvent(QPaintEvent* event)
{
    {
        // The inner block ends this painter before QLabel::paintEvent opens its own on the same
        // widget.
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const int w = m_type == 0 ? 4 : 2;
        QPen pen(QColor(255, 255, 255, m_selected ? 255 : 56));
        pen.setWidth(w);
        pen.setCapStyle(Qt::RoundCap);
        painter.setPen(pen);
        // Inset by half the pen so the stroke isn't clipped: a 46 px cap gives (2, 2, 41, 41),
        // radius 20.
        const QRect r(w / 2, w / 2, (width() - 1) - w, (height() - 1) - w);
        const qreal radius = r.height() / 2;
        QPainterPath path;
        path.addRoundedRect(r, radius, radius, Qt::AbsoluteSize);
        painter.drawPath(path);
        if (m_type == 0)
            painter.fillPath(path, QColor(0, 0, 0, m_selected ? 255 : 128));
    }
    QLabel::paintEvent(event);
}
