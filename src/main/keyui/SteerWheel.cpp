/*
 * Shows the movement wheel and turns dragging of its scale handle into a new side and scale.
 * Sizing meets in resizeEvent, which lays out the labels and buttons and measures m_offset from
 * the side the wheel really got. m_scale is the wanted scale, changed only by the handle, and
 * rescale works from it when the surface changes. Closing takes the wheel out of the key map
 * before the signal goes out.
 */
#include "SteerWheel.h"

#include "KeyEditGeometry.h"
#include "KeyLabel.h"
#include "KeyMapLog.h"
#include "VCloseButton.h"
#include "VScaleButton.h"

#include <QDebug>
#include <QPainter>

SteerWheel::SteerWheel(QWidget* parent, KeyMap* keyMap, QPoint anchor, double scale, State state)
    : BaseKeyFrame(parent, keyMap, anchor, state)
    , m_offset(scale)
    , m_scale(scale)
{
    qCDebug(lcKeyMap) << "SteerWheel anchor : " << anchor;
    m_upLabel = new KeyLabel(QStringLiteral("W"), this, 1);
    m_leftLabel = new KeyLabel(QStringLiteral("A"), this, 1);
    m_downLabel = new KeyLabel(QStringLiteral("S"), this, 1);
    m_rightLabel = new KeyLabel(QStringLiteral("D"), this, 1);
    // The letters cover part of the wheel; letting the mouse through means a press on them still
    // reaches the wheel.
    for (KeyLabel* l : {m_upLabel, m_leftLabel, m_downLabel, m_rightLabel})
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_closeButton = new VCloseButton(this, 1);
    m_closeButton->setFocusPolicy(Qt::NoFocus);
    connect(m_closeButton, &QPushButton::clicked, this, &SteerWheel::onClose);
    m_scaleButton = new VScaleButton(this);
    m_scaleButton->setFocusPolicy(Qt::NoFocus);
    // The cast drops the fraction of a step, so 1.9 counts as 1.
    connect(m_scaleButton, &VScaleButton::onScaleChange, this,
            [this](float step) { onScaleChange(static_cast<int>(step)); });
    // Without a parent the surface width counts as 0. The children already exist here because
    // resizeEvent places all of them.
    const int side = KeyEditGeometry::steerWheelSide(parent ? parent->width() : 0, scale);
    resize(side, side);
    move(KeyEditGeometry::topLeftFor(anchor, size()));
}

SteerWheel::~SteerWheel() = default;

void SteerWheel::toEditMode()
{
    BaseKeyFrame::toEditMode();
    m_closeButton->show();
    m_scaleButton->show();
}

void SteerWheel::toNormalMode()
{
    BaseKeyFrame::toNormalMode();
    m_closeButton->hide();
    m_closeButton->clearFocus();
    m_scaleButton->hide();
    m_scaleButton->clearFocus();
}

void SteerWheel::rescale(const QPoint& anchor, int surfaceWidth)
{
    // Works from m_scale, not m_offset: m_offset follows a bounded side, and using it would make a
    // temporary shrink permanent.
    const int side = KeyEditGeometry::steerWheelSide(surfaceWidth, m_scale);
    resize(side, side);
    move(KeyEditGeometry::topLeftFor(anchor, size()));
}

void SteerWheel::onClose()
{
    // The state is set before close() so that the base class sees a removed item while closing.
    // Deletion on close is deferred to the event loop, so the signal can still be emitted
    // afterwards.
    m_state = KFS_REMOVED;
    if (m_keyMap)
        m_keyMap->removeSteerWheel();
    close();
    emit closeBnClicked();
}

void SteerWheel::onScaleChange(int delta)
{
    qCDebug(lcKeyMapVerbose) << "onScaleChange width : " << width() << " height : " << height() << " delta : " << delta;
    if (m_mode == 1)
        return;
    const int w = KeyEditGeometry::steerWheelStep(width(), delta);
    const int h = KeyEditGeometry::steerWheelStep(height(), delta);
    m_state = KFS_MOVED;
    // The top-left stays: the wheel grows toward the handle.
    resize(w, h);
    // Records the side asked for as the new wanted scale; with no surface width to measure
    // against, the old scale stays.
    if (m_parentWidget && m_parentWidget->width() > 0)
        m_scale = KeyEditGeometry::steerWheelOffset(w, m_parentWidget->width());
}

void SteerWheel::focusInEvent(QFocusEvent* event)
{
    BaseKeyFrame::focusInEvent(event);
    qCDebug(lcKeyMapVerbose) << "focusInEvent";
    repaint();
}

void SteerWheel::focusOutEvent(QFocusEvent* event)
{
    BaseKeyFrame::focusOutEvent(event);
    qCDebug(lcKeyMapVerbose) << "focusOutEvent";
    repaint();
}

void SteerWheel::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Focus makes the outline opaque, which is why both focus handlers repaint.
    QPen pen(QColor(255, 255, 255, hasFocus() ? 255 : 56));
    pen.setWidth(2);
    painter.setPen(pen);
    painter.setBrush(QColor(0, 0, 0, 128));
    painter.drawEllipse(QRect(1, 1, width() - 2, height() - 2));
}

void SteerWheel::resizeEvent(QResizeEvent* event)
{
    BaseKeyFrame::resizeEvent(event);
    const KeyEditGeometry::WheelLayout l = KeyEditGeometry::steerWheelLayout(size());
    m_upLabel->setGeometry(l.up);
    m_leftLabel->setGeometry(l.left);
    m_downLabel->setGeometry(l.down);
    m_rightLabel->setGeometry(l.right);
    m_closeButton->setGeometry(l.close);
    m_scaleButton->setGeometry(l.scale);
    if (m_parentWidget && m_parentWidget->width() > 0)
        m_offset = KeyEditGeometry::steerWheelOffset(width(), m_parentWidget->width());
    qCDebug(lcKeyMapVerbose) << "resizeEvent m_offset : " << m_offset;
}
