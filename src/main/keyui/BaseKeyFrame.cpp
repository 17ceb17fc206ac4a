/*
 * Gives an editor item its drag handling and its edit and normal modes. A left press records the
 * global pointer position, moves then shift the widget through KeyEditGeometry::dragTo and mark it
 * moved, and the release ends the drag. Normal mode makes these handlers return early.
 */
#include "BaseKeyFrame.h"

#include "KeyEditGeometry.h"
#include "KeyMapLog.h"

#include <QDebug>
#include <QMouseEvent>

BaseKeyFrame::BaseKeyFrame(QWidget* parent, KeyMap* keyMap, QPoint anchor, State state)
    : QWidget(parent)
    , m_parentWidget(parent)
    , m_keyMap(keyMap)
    , m_state(state)
    , m_anchor(anchor)
    , m_keyEnum(QMetaEnum::fromType<Qt::Key>())
    , m_mouseButtonsEnum(QObject::staticQtMetaObject.enumerator(QObject::staticQtMetaObject.indexOfEnumerator("MouseButtons")))
    , m_keyMapTypeEnum(QMetaEnum::fromType<KeyMap::KeyMapType>())
{
    setFocusPolicy(Qt::ClickFocus);
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_TranslucentBackground);
}

BaseKeyFrame::~BaseKeyFrame() = default;

// Read from the live geometry, not from m_anchor, which a drag leaves unchanged.
QPoint BaseKeyFrame::getAnchor()
{
    const QPoint anchor = KeyEditGeometry::anchorOf(geometry());
    qCDebug(lcKeyMapVerbose) << "getAnchor" << anchor << width() / 2 << height() / 2;
    return anchor;
}

void BaseKeyFrame::toEditMode()
{
    m_mode = 0;
    setFocusPolicy(Qt::ClickFocus);
}

void BaseKeyFrame::toNormalMode()
{
    m_mode = 1;
    setFocusPolicy(Qt::NoFocus);
    // The new policy only stops later clicks from giving focus; focus already held must be dropped
    // here.
    clearFocus();
}

void BaseKeyFrame::retire()
{
    if (m_retired)
        return;
    m_retired = true;
    m_keyMap = nullptr;
    m_pressed = false;
    hide();
    deleteLater();
}

void BaseKeyFrame::mousePressEvent(QMouseEvent* event)
{
    // The event is taken in every case: a press on an item never reaches
    // the phone.
    if (m_mode == 1 || event->button() != Qt::LeftButton)
        return;
    m_pressed = true;
    m_lastGlobalPos = event->globalPos();
    qCDebug(lcKeyMapVerbose) << "mousePressEvent";
}

void BaseKeyFrame::mouseMoveEvent(QMouseEvent* event)
{
    if (m_mode == 1 || !m_pressed || !m_parentWidget)
        return;
    m_state = KFS_MOVED;
    const QPoint delta = event->globalPos() - m_lastGlobalPos;
    move(KeyEditGeometry::dragTo(pos(), size(), m_parentWidget->size(), delta));
    // Advanced even when dragTo held the item at an edge: after overshooting by 50 pixels, moving
    // 10 back shifts the item 10 at once.
    m_lastGlobalPos = event->globalPos();
}

void BaseKeyFrame::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_mode == 1 || event->button() != Qt::LeftButton)
        return;
    m_pressed = false;
    qCDebug(lcKeyMapVerbose) << "mouseReleaseEvent";
}
