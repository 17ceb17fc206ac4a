#include "KeyCheckbox.h"

#include "KeyMapLog.h"

#include <QDebug>
#include <QFontMetrics>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

KeyCheckbox::KeyCheckbox(QWidget* parent)
    : QPushButton(parent)
    , m_label(new QLabel(this))
{
    m_label->setStyleSheet(QStringLiteral("background-color:transparent;"));
    m_label->setAlignment(Qt::AlignCenter);
    // Clicks reach the button, not the label over it.
    m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
}

KeyCheckbox::~KeyCheckbox() = default;

void KeyCheckbox::setText(const QString& text)
{
    m_label->setText(text);
    const QFontMetrics metrics(m_label->font());
    m_label->resize(metrics.horizontalAdvance(text), m_label->height());
    centreLabel();
    qCDebug(lcKeyMapVerbose) << "setText" << size() << m_label->size();
}

QString KeyCheckbox::text() const
{
    return m_label->text();
}

void KeyCheckbox::setChecked(bool checked)
{
    if (checked == m_checked)
        return;
    m_checked = checked;
    repaint();
    // Last: a receiver may end the panel with this button.
    emit KcbStateChange(m_checked);
}

void KeyCheckbox::setCheckedQuietly(bool checked)
{
    if (checked == m_checked)
        return;
    m_checked = checked;
    update();
}

void KeyCheckbox::mouseReleaseEvent(QMouseEvent* event)
{
    // The button's own handling decides whether this was a click: it takes
    // the event only for a left button released over it.
    QPushButton::mouseReleaseEvent(event);
    if (!event->isAccepted())
        return;
    setChecked(!m_checked);
}

void KeyCheckbox::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    qCDebug(lcKeyMapVerbose) << "paintEvent" << size();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(rect(), 5, 5);
    painter.fillPath(path, QColor(0, 0, 0, m_checked ? 128 : 75));
    QPen pen(QColor(122, 122, 122));
    pen.setWidth(2);
    painter.setPen(pen);
    painter.drawPath(path);
}

void KeyCheckbox::resizeEvent(QResizeEvent* event)
{
    QPushButton::resizeEvent(event);
    centreLabel();
}

void KeyCheckbox::centreLabel()
{
    m_label->move(width() / 2 - m_label->width() / 2, height() / 2 - m_label->height() / 2);
}
